#pragma once

#include <QString>
#include <functional>
#include <future>
#include <memory>

class DbError;

namespace odbc {

namespace detail {
class AnswerWatch;
}

// One ODBC connection (SQLDriverConnect). Autocommit is on except inside a transaction.
// Every failing statement run on this connection while a transaction is open marks the
// transaction as failed (see Transaction): the driver's own COMMIT would otherwise commit
// whatever ran around the failure.
//
// A lost link (backend ended, server restarted, network down) is remembered. The connection
// reopens itself, with the string it was opened with, where no statement of an unfinished
// action can be lost by it: before a transaction begins, before a statement run on its own,
// and when a read finds the link gone (Dataset reads again once). A statement that failed
// because of the link is never sent again by the data layer.
//
// A link that goes silent counts as lost too: a statement, fetch, COMMIT or ROLLBACK that has
// no answer within the answer limit (see answerLimitSeconds() in LinkSettings.h) ends with a
// connection error. The server session such a link leaves behind may still hold the action's
// locks; the reconnect ends it.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens with an ODBC connection string ("DSN=..;UID=..;PWD=.." or "DRIVER={..};..").
    // Throws DbError on failure.
    void open(const QString& odbcConnectionString);
    // The same, on a worker thread, returning at once: loading the driver and the server's
    // handshake take longer than building a window. Whatever asks the connection anything
    // next waits for the opening to end. A failure leaves the connection closed, its error
    // dropped: whoever needs the connection then finds it closed and opens it again.
    void openInBackground(const QString& odbcConnectionString);
    bool isOpening() const { return m_opening.valid(); }
    void close();
    bool isOpen() const;
    // SQL_ATTR_CONNECTION_DEAD, or a statement already failed with a connection-lost state.
    bool isDead() const;
    // The string of the last open, as written.
    const QString& connectionString() const { return m_connectionString; }

    // Opens again with the same string. Throws DbError (lostlink::unreachable) when the server
    // cannot be reached; the connection then stays lost.
    void reopen();
    // Outside a transaction: reopens a connection known to be lost. Does not ask the server.
    void reopenIfLost();
    // Outside a transaction: asks the server for a trivial answer and reopens when the link
    // turns out to be gone (a backend ended while the program sat idle is only noticed so).
    void verify();

    // Transaction control: begin switches autocommit off; commit/rollback end it and switch
    // autocommit on again. begin verifies the link first. commit throws DbError when a
    // statement of the transaction failed (after rolling back) or when the link broke; a
    // commit whose answer was lost is looked up on the server after reconnecting (see
    // commit()).
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    void markFailed() { m_failed = true; }
    bool transactionFailed() const { return m_failed; }
    // The last commit lost its answer and the server confirmed it afterwards.
    bool lastCommitRecovered() const { return m_commitRecovered; }

    // The link was taken as lost because the server did not answer within the limit. Asking the
    // same again at once would most likely wait as long again.
    bool answerLost() const;
    // The limit of the current link in seconds (0: none), and the driver's socket as found when
    // connecting (-1: not found, so the link is not watched).
    int answerLimitSeconds() const;
    int linkSocket() const;

    // Something that works for this connection's login and ends when the connection closes (the
    // reader that fetches large lists on a link of its own).
    class Companion {
    public:
        virtual ~Companion() = default;
    };
    Companion* companion() const { return m_companion.get(); }
    void setCompanion(std::unique_ptr<Companion> companion) { m_companion = std::move(companion); }

    // The testing hook below sees this connection's points (not those of a link that works on a
    // thread of its own, whose points would interleave with the action's at random).
    bool reachesTestingPoints() const { return m_testingPoints; }
    void setReachesTestingPoints(bool on) { m_testingPoints = on; }

    // Driver handle for Statement; opaque to everybody else.
    void* handle() const {
        awaitOpening();
        return m_dbc;
    }
    // The watch on the server's answers, for Statement's calls that wait on the server.
    detail::AnswerWatch& answerWatch() const { return *m_watch; }
    // Called by Statement when a statement fails: remembers failures inside a transaction and
    // a lost connection.
    void noteError(const QString& sqlState);
    // The same, keeping the first failure's message so that commit can repeat it.
    void noteError(const DbError& error);

private:
    struct Opened;  // a connected driver handle and what was found about its link
    static std::unique_ptr<Opened> driverConnect(const QString& odbcConnectionString,
                                                 bool reconnecting);
    void connect(bool reconnecting);
    void adopt(std::unique_ptr<Opened> opened);
    void endAbandonedSession(qint64 pid, qint64 seenAt);
    // Waits for an opening started by openInBackground and takes over its result.
    void awaitOpening() const;
    void resolveLostCommit(const QString& xid, qint64 backend);

    void* m_dbc = nullptr;
    mutable std::future<std::unique_ptr<Opened>> m_opening;  // null when it failed
    std::unique_ptr<detail::AnswerWatch> m_watch;
    std::unique_ptr<Companion> m_companion;
    // The server session of the link, as the last check of the link saw it: its process and
    // the server's clock then (microseconds since 1970). 0 until a check.
    qint64 m_sessionPid = 0;
    qint64 m_sessionSeenAt = 0;
    QString m_connectionString;
    bool m_open = false;
    bool m_testingPoints = true;
    bool m_inTransaction = false;
    bool m_failed = false;
    bool m_lost = false;
    bool m_commitRecovered = false;
    QString m_failState;  // first failure of the open transaction
    QString m_failMessage;
};

// A seam for the reliability harness: a function called on the way of every statement and
// COMMIT, so that it can break the link at an exact point of an action (end the server session
// from a second connection, say). Unset in the program; then it costs one test of a pointer.
namespace testing {
enum class Point {
    Statement,     // a statement text is about to be sent
    BeforeCommit,  // the transaction is checked and COMMIT is about to be sent
    AfterCommit,   // COMMIT has been answered and the transaction is over
};
using Hook = std::function<void(Connection&, Point)>;
void setHook(Hook hook);  // an empty function removes it
void reach(Connection& connection, Point point);
}  // namespace testing

}  // namespace odbc
