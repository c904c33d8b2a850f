#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "data/ColumnStore.h"
#include "data/odbc/Connection.h"

namespace odbc {
class Statement;
}

// What a take from a channel gives.
struct LoadedBlocks {
    std::vector<ColumnTable> blocks;
    bool finished = false;       // every row is in `blocks` or was taken before
    std::exception_ptr failure;  // the read failed; the rows taken so far are not the list
};

// One list being read behind its window: the blocks of rows the reader has fetched and not yet
// handed over, and how the read ended. Shared by the reader's thread, which fills it, and the
// window thread, which takes the blocks; either side may let go of it first.
class LoadChannel {
public:
    // Window thread. Takes what has arrived; when nothing has, waits up to waitMs for something
    // (forever when negative).
    LoadedBlocks take(int waitMs);
    // Window thread. Stops the read: the reader stops after its current step and the server
    // is asked to stop the statement it is running.
    void cancel();
    // Window thread: called there (through the event loop) when rows arrive or the read ends,
    // once per batch of arrivals; an empty function stops it.
    void setOnArrival(std::function<void()> onArrival);

    // Reader thread.
    bool cancelled() const { return m_cancelled.load(); }
    // The last block also ends the read: whoever takes it has the whole list at once.
    void deliver(ColumnTable block, bool last);
    void finish(std::exception_ptr failure = {});
    void setRunning(odbc::Statement* statement);

private:
    void announce();

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<ColumnTable> m_blocks;
    bool m_finished = false;
    std::exception_ptr m_failure;
    std::atomic<bool> m_cancelled{false};
    odbc::Statement* m_running = nullptr;  // guarded by m_mutex
    std::function<void()> m_onArrival;     // window thread only
    std::atomic<bool> m_announced{false};  // an arrival call is on its way to the window thread
    std::weak_ptr<LoadChannel> m_self;
    friend class BackgroundReader;
};

// A second link of the same login that reads large lists through a server cursor, one block
// after another, on a thread of its own: the first block comes back as soon as the server has
// it, and the window thread never waits for the rest. Lists are read one at a time in the order
// asked. Lives as the main connection's companion, so it ends when that connection closes.
class BackgroundReader : public odbc::Connection::Companion {
public:
    explicit BackgroundReader(odbc::Connection& main);
    ~BackgroundReader() override;

    // The reader of the connection, made on first use.
    static BackgroundReader& of(odbc::Connection& main);

    // Its own link stands. Until it does (it is opened at once when the reader is made) lists
    // are read on the main link as before.
    bool isConnected() const { return m_connected.load(); }
    // Starts reading a single query (a SELECT or WITH text, parameters already in it).
    std::shared_ptr<LoadChannel> start(const QString& sql);

    // The reader's session as the server lists it (pg_stat_activity.application_name).
    static constexpr const char* kApplicationName = "orvel list reader";
    // Rows of the first block (a screen and more) and of the later ones.
    static constexpr int kFirstBlockRows = 500;
    static constexpr int kBlockRows = 20000;

private:
    struct Job {
        QString sql;
        QString connectionString;
        std::shared_ptr<LoadChannel> channel;
    };
    void work();
    void read(const Job& job);
    void connectLink(const QString& connectionString);

    odbc::Connection& m_main;
    std::unique_ptr<odbc::Connection> m_link;  // the reader thread's alone
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::shared_ptr<LoadChannel> m_current;  // guarded by m_mutex
    bool m_stopping = false;
    std::atomic<bool> m_connected{false};
    QString m_firstConnectionString;
    std::thread m_thread;
};

// The text as one query a server cursor can be declared for, without a closing ';': it starts
// with SELECT or WITH and holds no second statement (no ';' outside quotes and comments). Empty
// when it is anything else.
QString singleQuery(const QString& sql);
