/*
 * Opens, joins and ends the transaction of one user action, deciding at construction whether it
 * owns the transaction or joins one already open.
 */
#include "data/Transaction.h"

#include "data/DbError.h"
#include "data/odbc/Connection.h"

Transaction::Transaction(odbc::Connection& connection) : Transaction(&connection) {}

Transaction::Transaction(odbc::Connection* connection) : m_connection(connection) {
    if (!m_connection)
        throw DbError(QStringLiteral("Нет соединения с базой данных"), QStringLiteral("08003"));
    m_joined = m_connection->inTransaction();
    if (!m_joined) m_connection->begin();
}

Transaction::~Transaction() {
    if (m_done) return;
    if (m_joined)
        m_connection->markFailed();
    else
        m_connection->rollback();
}

void Transaction::commit() {
    if (m_done) return;
    // m_done is set first, so if the connection's commit throws, the destructor does not end the
    // transaction a second time.
    m_done = true;
    if (!m_joined) m_connection->commit();
}

void Transaction::rollback() {
    if (m_done) return;
    m_done = true;
    if (m_joined)
        m_connection->markFailed();
    else
        m_connection->rollback();
}
