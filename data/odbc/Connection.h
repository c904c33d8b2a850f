#pragma once

#include <QString>

class DbError;

namespace odbc {

// One ODBC connection (SQLDriverConnect). Autocommit is on except inside a transaction.
// Every failing statement run on this connection while a transaction is open marks the
// transaction as failed (see Transaction): the driver's own COMMIT would otherwise commit
// whatever ran around the failure.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens with an ODBC connection string ("DSN=..;UID=..;PWD=.." or "DRIVER={..};..").
    // Throws DbError on failure.
    void open(const QString& odbcConnectionString);
    void close();
    bool isOpen() const;
    // SQL_ATTR_CONNECTION_DEAD, or a statement already failed with a connection-lost state.
    bool isDead() const;

    // Transaction control: begin switches autocommit off; commit/rollback end it and switch
    // autocommit on again. commit throws DbError when the connection is dead or a statement
    // of the transaction failed (after rolling back).
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    void markFailed() { m_failed = true; }
    bool transactionFailed() const { return m_failed; }

    // Driver handle for Statement; opaque to everybody else.
    void* handle() const { return m_dbc; }
    // Called by Statement when a statement fails: remembers failures inside a transaction and
    // a lost connection.
    void noteError(const QString& sqlState);
    // The same, keeping the first failure's message so that commit can repeat it.
    void noteError(const DbError& error);

private:
    void* m_dbc = nullptr;
    bool m_open = false;
    bool m_inTransaction = false;
    bool m_failed = false;
    bool m_lost = false;
    QString m_failState;    // first failure of the open transaction
    QString m_failMessage;
};

}  // namespace odbc
