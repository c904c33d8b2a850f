/*
 * Reads large query results on a second link and thread, handing rows to the window thread block
 * by block. start queues a job with the text, the main link's current connection string and a new
 * LoadChannel; the worker thread takes jobs one at a time in order, reads each through a server
 * cursor in a read-only transaction, and delivers every block into the channel. The window thread
 * takes blocks under the channel's mutex and hears of arrivals through the Qt event loop, while
 * cancelling runs back through the channel's flag and its registered statement. singleQuery picks
 * the texts such a cursor can be declared for.
 */
#include "data/BackgroundLoad.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>

#include "data/BlockLoad.h"
#include "data/DbError.h"
#include "data/SqlParams.h"
#include "data/odbc/Statement.h"

// --- LoadChannel ------------------------------------------------------------------------------

LoadedBlocks LoadChannel::take(int waitMs) {
    // Returns at once when blocks or the end are already there; otherwise the wait may end empty
    // after waitMs. Clearing m_announced after emptying the queue lets the next delivery post a
    // fresh call.
    std::unique_lock lock(m_mutex);
    const auto ready = [&] { return !m_blocks.empty() || m_finished; };
    if (waitMs < 0)
        m_arrived.wait(lock, ready);
    else
        m_arrived.wait_for(lock, std::chrono::milliseconds(waitMs), ready);
    LoadedBlocks taken;
    taken.blocks.reserve(m_blocks.size());
    for (ColumnTable& block : m_blocks) taken.blocks.push_back(std::move(block));
    m_blocks.clear();
    taken.finished = m_finished;
    taken.failure = m_failure;
    m_announced = false;
    return taken;
}

// The flag is set before taking the lock so the reader's loop sees it without waiting; setRunning
// checks the same flag under this lock, so a statement registered just after is cancelled too.
void LoadChannel::cancel() {
    m_cancelled = true;
    std::lock_guard lock(m_mutex);
    if (m_running) m_running->cancel();
}

void LoadChannel::setOnArrival(std::function<void()> onArrival) {
    m_onArrival = std::move(onArrival);
}

void LoadChannel::setRunning(odbc::Statement* statement) {
    std::lock_guard lock(m_mutex);
    m_running = statement;
    if (statement && m_cancelled) statement->cancel();
}

void LoadChannel::deliver(ColumnTable block, bool last) {
    {
        std::lock_guard lock(m_mutex);
        m_blocks.push_back(std::move(block));
        if (last) m_finished = true;
    }
    m_arrived.notify_all();
    announce();
}

void LoadChannel::finish(std::exception_ptr failure) {
    {
        std::lock_guard lock(m_mutex);
        // The first ending wins: after a last block, the finish that read adds or the destructor's
        // closed error changes nothing.
        if (m_finished) return;
        m_finished = true;
        m_failure = failure;
    }
    m_arrived.notify_all();
    announce();
}

// The window thread hears of arrivals through its event loop; a channel already let go of by
// its dataset is simply gone by then.
void LoadChannel::announce() {
    // Only one call is queued until take clears the flag, however many blocks arrive meanwhile;
    // the lambda holds a weak pointer, so it does not keep a released channel alive.
    if (m_announced.exchange(true)) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [weak = m_self] {
            if (const std::shared_ptr<LoadChannel> channel = weak.lock())
                if (channel->m_onArrival) channel->m_onArrival();
        },
        Qt::QueuedConnection);
}

// --- BackgroundReader -------------------------------------------------------------------------

namespace {

DbError closedError() {
    return DbError(QStringLiteral("Соединение с базой данных закрыто"), QStringLiteral("08003"));
}

}  // namespace

// m_thread is declared last, so the connection string and the other members are built before work
// starts using them.
BackgroundReader::BackgroundReader(odbc::Connection& main)
    : m_main(main),
      m_firstConnectionString(main.connectionString()),
      m_thread([this] { work(); }) {}

// Stop is flagged and the running list cancelled under the lock, then the thread joined; jobs it
// never took are finished with the closed error so no take waits on them forever.
BackgroundReader::~BackgroundReader() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (m_current) m_current->cancel();
    }
    m_wake.notify_all();
    m_thread.join();
    for (Job& job : m_jobs) job.channel->finish(std::make_exception_ptr(closedError()));
}

BackgroundReader& BackgroundReader::of(odbc::Connection& main) {
    if (auto* reader = dynamic_cast<BackgroundReader*>(main.companion())) return *reader;
    auto reader = std::make_unique<BackgroundReader>(main);
    BackgroundReader& made = *reader;
    main.setCompanion(std::move(reader));
    return made;
}

// m_self is set before the job is queued because announce builds its weak pointer from it; the
// connection string is taken now, so the list follows the main link as it is when asked.
std::shared_ptr<LoadChannel> BackgroundReader::start(const QString& sql) {
    auto channel = std::make_shared<LoadChannel>();
    channel->m_self = channel;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({sql, m_main.connectionString(), channel});
    }
    m_wake.notify_all();
    return channel;
}

void BackgroundReader::work() {
    try {
        connectLink(m_firstConnectionString);
    } catch (const DbError& e) {
        // Lists are then read on the main link, as they were before there was a reader.
        qWarning("list reader: %s", qPrintable(e.message()));
    }
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            // Stopping wins over waiting jobs; those are left for the destructor to finish.
            if (m_stopping) break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_current = job.channel;
        }
        // A list closed before its turn is not read at all.
        if (job.channel->cancelled())
            job.channel->finish(std::make_exception_ptr(closedError()));
        else
            read(job);
        std::lock_guard lock(m_mutex);
        m_current.reset();
    }
    m_link.reset();
}

void BackgroundReader::connectLink(const QString& connectionString) {
    if (!m_link) {
        m_link = std::make_unique<odbc::Connection>();
        m_link->setReachesTestingPoints(false);
    }
    // Reopened when closed or when the main link's string has changed since the last list;
    // m_connected is only set once this has not thrown.
    if (!m_link->isOpen() || m_link->connectionString() != connectionString) {
        m_link->open(connectionString);
        // Told apart from the workstation's main session by whoever looks at the server.
        odbc::Statement(*m_link).execDirect(
            QStringLiteral("set application_name = '%1'").arg(kApplicationName));
    } else {
        m_link->reopenIfLost();
    }
    m_connected = true;
}

// One list: a read-only transaction holding a cursor, the first block asked for with the
// cursor's declaration in one round trip, then larger blocks until a short one.
void BackgroundReader::read(const Job& job) {
    LoadChannel& channel = *job.channel;
    try {
        connectLink(job.connectionString);
        int want = kFirstBlockRows;
        QString text = QStringLiteral(
                           "begin transaction read only; declare orvel_list no scroll cursor for "
                           "%1; fetch %2 from orvel_list")
                           .arg(job.sql)
                           .arg(want);
        bool open = false;
        while (!channel.cancelled()) {
            odbc::Statement st(*m_link);
            channel.setRunning(&st);
            st.execDirect(text);
            open = true;
            // Skips the results of begin and declare, which have no columns, to reach the fetch's
            // rows.
            while (st.columnCount() == 0 && st.nextResult()) {
            }
            ColumnTable block;
            loadResult(st, block);
            st.drain();
            channel.setRunning(nullptr);
            // A short block is the last: asking 500 and getting 320 ends the read; getting exactly
            // 500 costs one more fetch of 20000 that brings an empty last block.
            const bool last = block.rows < want;
            channel.deliver(std::move(block), last);
            if (last) break;
            want = kBlockRows;
            text = QStringLiteral("fetch %1 from orvel_list").arg(want);
        }
        // Rollback ends the cursor and the transaction; open is false only when the list was
        // cancelled before any statement ran.
        if (open) odbc::Statement(*m_link).execDirect(QStringLiteral("rollback"));
        channel.finish(channel.cancelled() ? std::make_exception_ptr(closedError())
                                           : std::exception_ptr());
    } catch (...) {
        // The statement was destroyed by the unwinding, so it is unregistered before a cancel
        // could reach it.
        channel.setRunning(nullptr);
        channel.finish(std::current_exception());
        // The transaction the failed text began (or a link found broken) is not carried over
        // to the next list.
        try {
            if (m_link && m_link->isOpen() && !m_link->isDead())
                odbc::Statement(*m_link).execDirect(QStringLiteral("rollback"));
        } catch (...) {
        }
    }
}

// --- Which texts may be read so ---------------------------------------------------------------

namespace {

// Past blanks and comments.
qsizetype skipBlank(const QString& sql, qsizetype at) {
    while (at < sql.size()) {
        if (sql.at(at).isSpace()) {
            ++at;
        } else if (sql.mid(at, 2) == QLatin1String("--") || sql.mid(at, 2) == QLatin1String("/*")) {
            at = sqlparams::skipQuoted(sql, at);
        } else {
            break;
        }
    }
    return at;
}

}  // namespace

QString singleQuery(const QString& sql) {
    const qsizetype n = sql.size();
    qsizetype i = skipBlank(sql, 0);
    const QString head = sql.mid(i, 6).toLower();
    if (!head.startsWith(QLatin1String("select")) && !head.startsWith(QLatin1String("with")))
        return QString();
    while (i < n) {
        bool unclosed = false;
        // skipQuoted returns i when no quote or comment starts there; an unclosed one makes the
        // text unusable. For example "select 1; -- end" gives "select 1", and "select 1; select 2"
        // gives empty.
        if (const qsizetype past = sqlparams::skipQuoted(sql, i, &unclosed); past != i) {
            if (unclosed) return QString();
            i = past;
        } else if (sql.at(i) == QLatin1Char(';')) {
            // One closing ';' is dropped; anything after it is a second statement.
            return skipBlank(sql, i + 1) < n ? QString() : sql.left(i);
        } else {
            ++i;
        }
    }
    return sql;
}
