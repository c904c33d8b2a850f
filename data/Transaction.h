#pragma once

namespace odbc {
class Connection;
}

// The statements of one user action, all or nothing:
//     Transaction t(connection);
//     ...statements...
//     t.commit();
// Leaving the scope without commit() rolls back; the destructor never commits. A Transaction
// made while the connection already has one open joins it and leaves begin and commit to the
// outer one, so helpers that open their own compose; a joined scope left without commit() dooms
// the outer transaction, since part of its work is missing.
//
// commit() throws DbError, after rolling everything back, when any statement of the transaction
// failed (even one whose error the caller caught) or the connection was lost: the driver's own
// COMMIT reports success in both cases.
class Transaction {
public:
    explicit Transaction(odbc::Connection& connection);
    explicit Transaction(odbc::Connection* connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();  // ends it now; the destructor then does nothing
    bool joined() const { return m_joined; }

private:
    odbc::Connection* m_connection;
    bool m_joined = false;
    bool m_done = false;
};
