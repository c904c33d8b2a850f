#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "data/Decimal.h"
#include "data/Params.h"

namespace odbc {
class Connection;
}

// The rows of a small read made by an action (a balance, a state, the lines of one document):
// every row fetched at once, values kept as the server's text. Runs inside the caller's
// transaction when there is one, so the action sees its own writes. Windows read through
// Dataset; this is for the rules, which need no cursor and no notifications.
class Rows {
public:
    Rows() = default;
    static Rows select(odbc::Connection& connection, const QString& sql,
                       const Params& params = Params());

    int count() const { return int(m_cells.size() / qMax<size_t>(m_names.size(), 1)); }
    bool isEmpty() const { return m_cells.empty(); }

    // Row `row` (0-based) of the column named `name`; a missing column throws DbError.
    bool isNull(int row, const QString& name) const;
    QString text(int row, const QString& name) const;
    qint64 id(int row, const QString& name) const;        // 0 for NULL
    Decimal decimal(int row, const QString& name) const;  // 0 for NULL
    double real(int row, const QString& name) const;      // 0 for NULL
    bool flag(int row, const QString& name) const;        // NULL is false
    QDate date(int row, const QString& name) const;

private:
    const QString* cell(int row, const QString& name) const;  // null for NULL

    QStringList m_names;           // lower case
    std::vector<QString> m_cells;  // row after row
    std::vector<bool> m_nulls;
};
