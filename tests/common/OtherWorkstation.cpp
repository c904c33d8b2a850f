/*
 * Holds a competing transaction open on its own thread and libpq connection. The constructor
 * starts the thread and blocks on m_locksHeld until the statements have run. The thread then
 * watches for a lock waiter in the same database, ends its transaction as asked, and finish or the
 * destructor joins it.
 */
#include "common/OtherWorkstation.h"

#include <libpq-fe.h>

#include <QThread>

#include "common/TestDb.h"

OtherWorkstation::OtherWorkstation(const QString& database, const QString& statements,
                                   bool commits) {
    const QByteArray info = QStringLiteral(
                                "host=127.0.0.1 port=%1 dbname=%2 user=sys "
                                "password=plumvex")
                                .arg(TestDb::port())
                                .arg(database)
                                .toUtf8();
    m_thread = std::thread([this, info, sql = statements.toUtf8(), commits] {
        PGconn* c = PQconnectdb(info.constData());
        PQclear(PQexec(c, "begin"));
        PQclear(PQexec(c, sql.constData()));
        // Released only after the statements ran, so the constructor returns with their locks
        // held.
        m_locksHeld.release();
        // At most 200 polls 50 ms apart, about ten seconds; when no waiter appears the transaction
        // still ends and finish reports false.
        for (int i = 0; i < 200 && !m_clientWaited; ++i) {
            PGresult* r = PQexec(c,
                                 "select count(*) from pg_stat_activity where datname = "
                                 "current_database() and wait_event_type = 'Lock'");
            m_clientWaited = PQntuples(r) == 1 && QByteArray(PQgetvalue(r, 0, 0)) != "0";
            PQclear(r);
            if (!m_clientWaited) QThread::msleep(50);
        }
        PQclear(PQexec(c, commits ? "commit" : "rollback"));
        PQfinish(c);
    });
    m_locksHeld.acquire();
}

OtherWorkstation::~OtherWorkstation() {
    if (m_thread.joinable()) m_thread.join();
}

bool OtherWorkstation::finish() {
    if (m_thread.joinable()) m_thread.join();
    return m_clientWaited;
}
