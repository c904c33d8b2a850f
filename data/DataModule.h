#pragma once

#include <QObject>
#include <QString>

#include "data/Command.h"
#include "data/Dataset.h"
#include "data/odbc/Connection.h"

// The data module: the one connection of the process and the datasets and commands that several
// windows share. Windows open and close the shared datasets themselves around their modal show;
// the module opens nothing but its connection.
class TDataModule6 : public QObject {
    Q_OBJECT
public:
    // Starts opening the connection with the built-in account on the default data source in
    // the background; a failure is left for the login window, which opens the connection again
    // and reports it.
    explicit TDataModule6(QObject* parent = nullptr);

    // Closes the connection, takes the new connection string (the data-source or the driver
    // form) and opens it again. Throws DbError; the connection then stays closed.
    void reconnect(const QString& connectionString);
    // The same on a worker thread, returning at once (odbc::Connection::openInBackground): a
    // failure leaves the connection closed, for its next user to find.
    void reconnectInBackground(const QString& connectionString);
    const QString& connectionString() const { return m_connectionString; }

    static const QString initialConnectionString;
    // The contractor list's own text; the contractors window puts it back when it closes.
    static const QString jurPersonSql;

    odbc::Connection ADO_DB;

    // Carriers of built statements; DelSmena and H_Tabel_ins serve the shop-floor windows.
    Command cmd_all{&ADO_DB};
    Command DelSmena{&ADO_DB};
    Command H_Tabel_ins{&ADO_DB};
    // Run-time query or script: set the text, open, read the first row, close.
    Dataset Control{&ADO_DB};

    Dataset ver{&ADO_DB};

    // Reference data.
    Dataset workers{&ADO_DB};
    Dataset department{&ADO_DB};
    Dataset staffpos{&ADO_DB};
    Dataset role{&ADO_DB};
    Dataset jur_person{&ADO_DB};
    Dataset nomenclature{&ADO_DB};
    Dataset inventory_items{&ADO_DB};
    Dataset msm{&ADO_DB};
    Dataset operation_type{&ADO_DB};
    Dataset operation{&ADO_DB};
    Dataset proc_tech{&ADO_DB};

    // Production, warehouse and shipping.
    Dataset stock{&ADO_DB};
    Dataset stock_in{&ADO_DB};
    Dataset app_doc{&ADO_DB};
    Dataset app_spec{&ADO_DB};
    Dataset spec_out{&ADO_DB};

    // Shop floor: work records of one shift and date (Smena4 is overtime); monthly time grids.
    Dataset Smena1{&ADO_DB};
    Dataset Smena2{&ADO_DB};
    Dataset Smena3{&ADO_DB};
    Dataset Smena4{&ADO_DB};
    Dataset H_Tabel_1{&ADO_DB};
    Dataset H_Tabel_2{&ADO_DB};
    Dataset H_Tabel_3{&ADO_DB};

    // Decimal separator of SQL number literals, copied from table ver by the version check.
    QString delim;

private:
    QString m_connectionString;
};

extern TDataModule6* DataModule6;

// A number as typed or computed on the client, made ready for built SQL: the first ',' (or,
// failing that, the first '.') becomes the database's separator; an empty text becomes "0".
// Nothing else is looked at; callers that take user input check it first (sql::number).
QString NormalizeDecimal(const QString& text);
QString NormalizeDecimal(const QString& text, const QString& delim);

// The decimal separator the database names (ver.delim): taken only when it is "." or ","; any
// other text keeps `current` and is logged, so that a stray value never reaches a typed number.
QString acceptedDecimalSeparator(const QString& stored, const QString& current);
