#include "data/odbc/Connection.h"

#include <QElapsedTimer>
#include <QThread>
#include <mutex>
#include <system_error>

#include "data/Feedback.h"
#include "data/odbc/AnswerWatch.h"
#include "data/odbc/LinkSettings.h"
#include "data/odbc/OdbcApi.h"
#include "data/odbc/Statement.h"

namespace odbc {

using detail::succeeded;

namespace testing {

namespace {
Hook* hookSlot() {
    static Hook hook;
    return &hook;
}
bool hookSet = false;
}  // namespace

void setHook(Hook hook) {
    *hookSlot() = std::move(hook);
    hookSet = bool(*hookSlot());
}

void reach(Connection& connection, Point point) {
    if (hookSet && connection.reachesTestingPoints()) (*hookSlot())(connection, point);
}

}  // namespace testing

struct Connection::Opened {
    void* dbc = nullptr;
    detail::LinkSocket socket;
    std::chrono::milliseconds answerLimit{0};
};

namespace {

SQLHDBC dbc(void* handle) { return static_cast<SQLHDBC>(handle); }

// A reconnect must not hang the program on a network that swallows packets.
constexpr SQLULEN kReconnectTimeoutSeconds = 10;

// The driver option that hands every stored "\n" back as "\r\n": a text read and saved again
// would change, and locate and filters would miss it. The connection string of the login
// stays as written; the driver gets the option switched off after it, which wins over the
// string and over the data source.
QString withoutLineFeedConversion(const QString& odbcConnectionString) {
    QString text = odbcConnectionString.trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(';'))) text += QLatin1Char(';');
    return text + QStringLiteral("LFConversion=0;");
}

// Runs one query on its own and returns the first column of its first row as text.
QString scalarText(Connection& connection, const QString& sql) {
    Statement st(connection);
    st.execDirect(sql);
    st.bind(0, BindAs::Text, 64);
    QString value;
    if (st.fetchBlock() > 0 && !st.isNull(0, 0)) value = st.text(0, 0);
    st.drain();
    return value;
}

// The server a connection string leads to, as the driver reads it: the string's keys, else its
// data source's.
QString serverSetting(const QString& odbcConnectionString, std::initializer_list<const char*> keys,
                      const QString& byDefault = QString()) {
    for (const char* key : keys)
        if (QString v = connectionValue(odbcConnectionString, QLatin1String(key)); !v.isEmpty())
            return v;
    const QString dsn = connectionValue(odbcConnectionString, QStringLiteral("DSN"));
    for (const char* key : keys)
        if (QString v = dataSourceValue(dsn, QLatin1String(key)); !v.isEmpty()) return v;
    return byDefault;
}

}  // namespace

// Allocates a connection handle and connects it; the caller owns the handle. Touches nothing
// of a Connection, so that it can run on a worker thread.
std::unique_ptr<Connection::Opened> Connection::driverConnect(const QString& odbcConnectionString,
                                                              bool reconnecting) {
    SQLHENV env = detail::environment();
    if (env == SQL_NULL_HENV)
        throw DbError(QStringLiteral("Не удалось инициализировать диспетчер драйверов ODBC"),
                      QStringLiteral("HY001"));
    SQLHDBC h = SQL_NULL_HDBC;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &h)))
        throw detail::diagnostics(SQL_HANDLE_ENV, env,
                                  QStringLiteral("Не удалось создать соединение ODBC"));
    if (reconnecting)
        SQLSetConnectAttr(h, SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(kReconnectTimeoutSeconds), SQL_IS_UINTEGER);
    QByteArray text = detail::toDriver(withoutLineFeedConversion(odbcConnectionString));
    // The connections of the process connect one at a time, so that the one new socket to the
    // server is this connect's (a test program opens many at once from threads).
    static std::mutex connecting;
    const std::lock_guard oneAtATime(connecting);
    const detail::SocketList before;
    const SQLRETURN rc = SQLDriverConnect(h, nullptr, detail::bytes(text), SQLSMALLINT(text.size()),
                                          nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!succeeded(rc)) {
        DbError error = detail::diagnostics(
            SQL_HANDLE_DBC, h, QStringLiteral("Не удалось подключиться к базе данных"));
        SQLFreeHandle(SQL_HANDLE_DBC, h);
        throw error;
    }
    auto opened = std::make_unique<Opened>();
    opened->dbc = h;
    opened->answerLimit = std::chrono::seconds(odbc::answerLimitSeconds(odbcConnectionString));
    const QString server = serverSetting(odbcConnectionString, {"Server", "Servername"});
    const QString port = serverSetting(odbcConnectionString, {"Port"}, QStringLiteral("5432"));
    opened->socket = before.newSocketTo(server, port);
    if (opened->socket.fd < 0 && opened->answerLimit.count() > 0)
        qWarning("the link to %s:%s has no answer limit: its socket was not found",
                 qPrintable(server), qPrintable(port));
    return opened;
}

Connection::Connection() : m_watch(std::make_unique<detail::AnswerWatch>()) {}

Connection::~Connection() { close(); }

void Connection::open(const QString& odbcConnectionString) {
    close();
    m_connectionString = odbcConnectionString;
    connect(false);
}

void Connection::openInBackground(const QString& odbcConnectionString) {
    close();
    m_connectionString = odbcConnectionString;
    auto openQuietly = [text = odbcConnectionString]() -> std::unique_ptr<Opened> {
        try {
            return driverConnect(text, false);
        } catch (const DbError&) {
            return nullptr;
        }
    };
    try {
        m_opening = std::async(std::launch::async, openQuietly);
    } catch (const std::system_error&) {
        // No thread to be had: opened here and now, a failure left to the next user all the same.
        if (auto opened = openQuietly()) adopt(std::move(opened));
    }
}

void Connection::awaitOpening() const {
    if (!m_opening.valid()) return;
    // Completing the opening is not a change anybody could see: the connection was already
    // "being opened" and now says how that ended.
    auto* self = const_cast<Connection*>(this);
    if (auto opened = self->m_opening.get()) self->adopt(std::move(opened));
}

void Connection::connect(bool reconnecting) {
    adopt(driverConnect(m_connectionString, reconnecting));
}

void Connection::adopt(std::unique_ptr<Opened> opened) {
    m_dbc = opened->dbc;
    m_watch->watch(opened->socket, opened->answerLimit);
    m_sessionPid = 0;
    m_sessionSeenAt = 0;
    m_open = true;
    m_inTransaction = false;
    m_failed = false;
    m_lost = false;
    m_failState.clear();
    m_failMessage.clear();
}

void Connection::close() {
    m_companion.reset();
    awaitOpening();
    if (!m_dbc) return;
    rollback();
    m_watch->forget();
    if (m_open) SQLDisconnect(dbc(m_dbc));
    SQLFreeHandle(SQL_HANDLE_DBC, dbc(m_dbc));
    m_dbc = nullptr;
    m_open = false;
    m_inTransaction = false;
    m_failed = false;
}

bool Connection::isOpen() const {
    awaitOpening();
    return m_open;
}

bool Connection::isDead() const {
    awaitOpening();
    if (m_lost || m_watch->cut()) return true;
    if (!m_open) return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttr(dbc(m_dbc), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return succeeded(rc) && dead == SQL_CD_TRUE;
}

void Connection::reopen() {
    awaitOpening();
    feedback::BusyScope wait;
    // The old session is gone on the server, or ended once the new link stands (see
    // endAbandonedSession); what it held open is rolled back there.
    m_inTransaction = false;
    m_failed = false;
    m_watch->forget();
    if (m_dbc) {
        if (m_open) SQLDisconnect(dbc(m_dbc));
        SQLFreeHandle(SQL_HANDLE_DBC, dbc(m_dbc));
        m_dbc = nullptr;
    }
    m_open = false;
    m_lost = true;
    const qint64 abandonedPid = m_sessionPid;
    const qint64 abandonedSeenAt = m_sessionSeenAt;
    try {
        connect(true);
    } catch (const DbError& e) {
        qWarning("reconnect failed: %s", e.what());
        throw DbError(lostlink::unreachable(), QStringLiteral("08001"));
    }
    endAbandonedSession(abandonedPid, abandonedSeenAt);
}

// A link that went silent leaves its server session waiting for a client that will never
// speak again, holding the locks of its open transaction until the server notices (hours, with
// the server's keepalives). The next action would wait on those locks, so the session ends here.
// Only a session that existed when it was last seen (a process number reused since is another's).
void Connection::endAbandonedSession(qint64 pid, qint64 seenAt) {
    if (pid <= 0) return;
    try {
        scalarText(*this,
                   QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                  "where pid = %1 and backend_start <= to_timestamp(%2 / 1e6)")
                       .arg(pid)
                       .arg(seenAt));
    } catch (const DbError& e) {
        // The new link works or the next statement finds out; the old session ends some time.
        qWarning("the abandoned session %lld was not ended: %s", static_cast<long long>(pid),
                 e.what());
    }
}

bool Connection::answerLost() const { return m_watch->cut(); }

int Connection::answerLimitSeconds() const {
    awaitOpening();
    return int(std::chrono::duration_cast<std::chrono::seconds>(m_watch->limit()).count());
}

int Connection::linkSocket() const {
    awaitOpening();
    return m_watch->socket();
}

void Connection::reopenIfLost() {
    if (m_inTransaction || m_connectionString.isEmpty()) return;
    if (m_lost || isDead()) reopen();
}

void Connection::verify() {
    if (m_inTransaction || m_connectionString.isEmpty()) return;
    feedback::BusyScope wait;
    reopenIfLost();
    if (!m_open) return;
    try {
        // Also notes the server session, which a reconnect ends should the link go silent.
        Statement ping(*this);
        ping.execDirect(
            QStringLiteral("select pg_backend_pid()::bigint, (extract(epoch from "
                           "clock_timestamp()) * 1e6)::bigint"));
        ping.bind(0, BindAs::Int64);
        ping.bind(1, BindAs::Int64);
        if (ping.fetchBlock() > 0) {
            m_sessionPid = ping.int64(0, 0);
            m_sessionSeenAt = ping.int64(1, 0);
        }
        ping.drain();
    } catch (const DbError& e) {
        if (!e.isConnectionLost() && !isDead()) throw;
        reopen();
    }
}

void Connection::begin() {
    awaitOpening();
    if (!m_open && !m_lost)
        throw DbError(QStringLiteral("Нет соединения с базой данных"), QStringLiteral("08003"));
    if (m_inTransaction)
        throw DbError(QStringLiteral("Транзакция уже открыта"), QStringLiteral("25001"));
    verify();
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
    m_commitRecovered = false;
    m_failState.clear();
    m_failMessage.clear();
}

void Connection::commit() {
    if (!m_inTransaction) return;
    feedback::BusyScope wait;
    // The driver's COMMIT succeeds on a dead link and commits around a failed statement, so
    // success is decided here, before and after asking it.
    if (isDead()) {
        rollback();
        throw DbError(lostlink::notSaved(), QStringLiteral("08S01"));
    }
    if (m_failed) {
        const QString state = m_failState.isEmpty() ? QStringLiteral("25P02") : m_failState;
        const QString message =
            QStringLiteral("Изменения отменены: одна из команд завершилась с ошибкой.") +
            (m_failMessage.isEmpty() ? QString() : QLatin1Char('\n') + m_failMessage);
        rollback();
        throw DbError(message, state);
    }
    // The transaction's own id, so that a COMMIT whose answer is lost can be looked up later.
    // None is assigned while the transaction has written nothing: then nothing can be lost.
    QString xid;
    qint64 backend = 0;
    try {
        Statement st(*this);
        st.execDirect(QStringLiteral(
            "select pg_current_xact_id_if_assigned()::text, pg_backend_pid()::bigint"));
        st.bind(0, BindAs::Text, 32);
        st.bind(1, BindAs::Int64);
        if (st.fetchBlock() > 0) {
            if (!st.isNull(0, 0)) xid = st.text(0, 0);
            backend = st.int64(1, 0);
        }
        st.drain();
    } catch (const DbError&) {
        // COMMIT has not been sent: whatever happened, the transaction is not saved.
        const bool lost = isDead();
        rollback();
        if (lost) throw DbError(lostlink::notSaved(), QStringLiteral("08S01"));
        throw;
    }
    testing::reach(*this, testing::Point::BeforeCommit);
    SQLRETURN rc;
    {
        const detail::AnswerWatch::Call waiting(*m_watch);
        rc = SQLEndTran(SQL_HANDLE_DBC, dbc(m_dbc), SQL_COMMIT);
    }
    if (!succeeded(rc)) {
        DbError error = detail::diagnostics(SQL_HANDLE_DBC, m_dbc,
                                            QStringLiteral("Не удалось завершить транзакцию"));
        if (!error.isConnectionLost() && !isDead()) {
            // The server answered and refused (a deferred check): nothing was committed.
            noteError(error);
            rollback();
            throw error;
        }
        m_lost = true;
    }
    if (isDead()) {
        resolveLostCommit(xid, backend);
        return;
    }
    SQLSetConnectAttr(dbc(m_dbc), SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
    m_inTransaction = false;
    m_failed = false;
    testing::reach(*this, testing::Point::AfterCommit);
}

// COMMIT went out and no answer came back: the server may have committed or not. A fresh
// session asks it about the transaction's id; the action is never sent again.
void Connection::resolveLostCommit(const QString& xid, qint64 backend) {
    m_inTransaction = false;
    m_failed = false;
    if (xid.isEmpty()) {
        // The transaction wrote nothing, so there is nothing to look up.
        try {
            reopen();
        } catch (const DbError&) {
        }
        throw DbError(lostlink::notSaved(), QStringLiteral("08S01"));
    }
    QString status;
    try {
        reopen();
        const QString ask =
            QStringLiteral("select pg_xact_status('%1'::xid8)").arg(xid.toULongLong());
        status = scalarText(*this, ask);
        if (status == QLatin1String("in progress") && backend > 0) {
            // The old session has not noticed yet that its client is gone; it is ours, so end
            // it: its transaction then commits or aborts for good.
            scalarText(*this, QStringLiteral("select pg_terminate_backend(%1)").arg(backend));
            QElapsedTimer waited;
            waited.start();
            while (status == QLatin1String("in progress") && waited.elapsed() < 5000) {
                QThread::msleep(50);
                status = scalarText(*this, ask);
            }
        }
    } catch (const DbError& e) {
        qWarning("commit outcome not known: %s", e.what());
        throw DbError(lostlink::unknown(), QStringLiteral("08007"));
    }
    if (status == QLatin1String("committed")) {
        m_commitRecovered = true;
        feedback::notice(lostlink::saved());
        return;
    }
    if (status == QLatin1String("aborted"))
        throw DbError(lostlink::notSaved(), QStringLiteral("08S01"));
    throw DbError(lostlink::unknown(), QStringLiteral("08007"));
}

void Connection::rollback() {
    if (!m_inTransaction) return;
    m_inTransaction = false;
    m_failed = false;
    m_failState.clear();
    m_failMessage.clear();
    if (!m_open) return;
    SQLRETURN rc;
    {
        const detail::AnswerWatch::Call waiting(*m_watch);
        rc = SQLEndTran(SQL_HANDLE_DBC, dbc(m_dbc), SQL_ROLLBACK);
    }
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
