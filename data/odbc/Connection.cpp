#include "data/odbc/Connection.h"

#include "data/odbc/OdbcApi.h"

namespace odbc {

using detail::succeeded;

namespace {

const QString kLostMessage =
    QStringLiteral("Связь с сервером базы данных потеряна. Изменения не сохранены.");

SQLHDBC dbc(void* handle) { return static_cast<SQLHDBC>(handle); }

}  // namespace

Connection::Connection() = default;

Connection::~Connection() { close(); }

void Connection::open(const QString& odbcConnectionString) {
    close();
    SQLHENV env = detail::environment();
    if (env == SQL_NULL_HENV)
        throw DbError(QStringLiteral("Не удалось инициализировать диспетчер драйверов ODBC"),
                      QStringLiteral("HY001"));
    SQLHDBC h = SQL_NULL_HDBC;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &h)))
        throw detail::diagnostics(SQL_HANDLE_ENV, env,
                                  QStringLiteral("Не удалось создать соединение ODBC"));
    QByteArray text = detail::toDriver(odbcConnectionString);
    const SQLRETURN rc = SQLDriverConnect(h, nullptr, detail::bytes(text), SQLSMALLINT(text.size()),
                                          nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!succeeded(rc)) {
        DbError error = detail::diagnostics(
            SQL_HANDLE_DBC, h, QStringLiteral("Не удалось подключиться к базе данных"));
        SQLFreeHandle(SQL_HANDLE_DBC, h);
        throw error;
    }
    m_dbc = h;
    m_open = true;
    m_inTransaction = false;
    m_failed = false;
    m_lost = false;
    m_failState.clear();
    m_failMessage.clear();
}

void Connection::close() {
    if (!m_dbc) return;
    rollback();
    if (m_open) SQLDisconnect(dbc(m_dbc));
    SQLFreeHandle(SQL_HANDLE_DBC, dbc(m_dbc));
    m_dbc = nullptr;
    m_open = false;
    m_inTransaction = false;
    m_failed = false;
}

bool Connection::isOpen() const { return m_open; }

bool Connection::isDead() const {
    if (m_lost) return true;
    if (!m_open) return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttr(dbc(m_dbc), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return succeeded(rc) && dead == SQL_CD_TRUE;
}

void Connection::begin() {
    if (!m_open)
        throw DbError(QStringLiteral("Нет соединения с базой данных"), QStringLiteral("08003"));
    if (m_inTransaction)
        throw DbError(QStringLiteral("Транзакция уже открыта"), QStringLiteral("25001"));
    if (isDead()) throw DbError(kLostMessage, QStringLiteral("08S01"));
    const SQLRETURN rc =
        SQLSetConnectAttr(dbc(m_dbc), SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
    if (!succeeded(rc)) {
        DbError error = detail::diagnostics(SQL_HANDLE_DBC, m_dbc,
                                            QStringLiteral("Не удалось начать транзакцию"));
        noteError(error);
        throw error;
    }
    m_inTransaction = true;
    m_failed = false;
    m_failState.clear();
    m_failMessage.clear();
}

void Connection::commit() {
    if (!m_inTransaction) return;
    // The driver's COMMIT succeeds on a dead link and commits around a failed statement, so
    // success is decided here, before and after asking it.
    if (isDead()) {
        rollback();
        throw DbError(kLostMessage, QStringLiteral("08S01"));
    }
    if (m_failed) {
        const QString state = m_failState.isEmpty() ? QStringLiteral("25P02") : m_failState;
        const QString message =
            QStringLiteral("Изменения отменены: одна из команд завершилась с ошибкой.") +
            (m_failMessage.isEmpty() ? QString() : QLatin1Char('\n') + m_failMessage);
        rollback();
        throw DbError(message, state);
    }
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc(m_dbc), SQL_COMMIT);
    if (!succeeded(rc)) {
        DbError error = detail::diagnostics(SQL_HANDLE_DBC, m_dbc,
                                            QStringLiteral("Не удалось завершить транзакцию"));
        noteError(error);
        rollback();
        if (error.isConnectionLost())
            throw DbError(kLostMessage + QLatin1Char('\n') + error.message(), error.sqlState());
        throw error;
    }
    if (isDead()) {
        rollback();
        throw DbError(kLostMessage, QStringLiteral("08S01"));
    }
    SQLSetConnectAttr(dbc(m_dbc), SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
    m_inTransaction = false;
    m_failed = false;
}

void Connection::rollback() {
    if (!m_inTransaction) return;
    m_inTransaction = false;
    m_failed = false;
    m_failState.clear();
    m_failMessage.clear();
    if (!m_open) return;
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc(m_dbc), SQL_ROLLBACK);
    if (!succeeded(rc) && !isDead()) {
        // Switching autocommit back on would commit whatever the failed rollback left open.
        // Dropping the link makes the server discard it instead; the connection counts as lost.
        SQLDisconnect(dbc(m_dbc));
        m_open = false;
        m_lost = true;
        return;
    }
    SQLSetConnectAttr(dbc(m_dbc), SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
}

void Connection::noteError(const QString& sqlState) {
    if (detail::isConnectionLostState(sqlState) || isDead()) m_lost = true;
    if (m_inTransaction && !m_failed) {
        m_failed = true;
        m_failState = sqlState;
    }
}

void Connection::noteError(const DbError& error) {
    const bool first = m_inTransaction && !m_failed;
    noteError(error.sqlState());
    if (first) m_failMessage = error.message();
}

}  // namespace odbc
