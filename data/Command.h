#pragma once

#include <QString>

#include "data/Params.h"

namespace odbc {
class Connection;
}

// A statement text run for its effect (the built INSERT/UPDATE/DELETE texts of the windows).
// The text may hold several statements separated by ';': all of them run, every result is read
// past and released unread, and an error of any of them is thrown as DbError.
class Command {
public:
    explicit Command(odbc::Connection* connection = nullptr) : m_connection(connection) {}

    void setConnection(odbc::Connection* connection) { m_connection = connection; }
    odbc::Connection* connection() const { return m_connection; }
    void setCommandText(const QString& text) { m_text = text; }
    const QString& commandText() const { return m_text; }
    // Values for the text's ":name" parameters, bound by the driver. Once given (even none),
    // every ":name" of the text must have a value: a text is never sent with a name unbound.
    void setParams(const Params& params) {
        m_params = params;
        m_bound = true;
    }

    void execute();
    qint64 rowsAffected() const { return m_rowsAffected; }  // of the last statement; -1 unknown

private:
    odbc::Connection* m_connection = nullptr;
    QString m_text;
    Params m_params;
    bool m_bound = false;
    qint64 m_rowsAffected = -1;
};

// Runs a built statement text on the connection (inside the caller's transaction when there is
// one) and returns the rows its last statement changed: a conditional update that finds its row
// already changed elsewhere gives 0.
qint64 runStatement(odbc::Connection& connection, const QString& text);
// The same for a statement text with ":name" parameters and their values.
qint64 runStatement(odbc::Connection& connection, const QString& text, const Params& params);
