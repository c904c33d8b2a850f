#pragma once

// Internal to data/odbc: the time limit on the server's answers.
//
// A link that goes silent (a cable pulled, a NAT or VPN dropping the connection) neither resets
// nor closes: the driver waits for an answer for ever, and with it the window thread. TCP
// keepalives catch a dead peer, but not a relay that stops forwarding while its kernel still
// acknowledges every packet; a server-side statement timeout cannot answer over a silent link,
// and cancelling needs the link. So each connection has a watchdog: a thread that sleeps while no
// call is out and, when a call has waited past the limit, shuts the driver's socket down. The
// blocked call then returns with a connection error, and the lost-link handling takes over.
//
// The driver does not hand out its socket. The connection takes a list of the process's sockets
// before it connects; afterwards the one socket that is new and whose peer is the server the
// string names is the driver's.

#include <sys/socket.h>
#include <sys/types.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace odbc::detail {

// A connected socket as found: its descriptor and both ends, so that a descriptor the driver
// closed and the process reused for something else is never mistaken for it.
struct LinkSocket {
    int fd = -1;
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localLength = 0;
    socklen_t peerLength = 0;
    // Whether `fd` is still this socket.
    bool stillThere() const;
};

// The sockets the process holds at one moment.
class SocketList {
public:
    SocketList();
    // The one socket that was not in this list and is connected to `host` (a name, an address or,
    // beginning with '/', the folder of a Unix-domain socket) at `port`. None (fd -1) when no
    // socket or more than one fits.
    LinkSocket newSocketTo(const QString& host, const QString& port) const;

private:
    std::vector<std::pair<int, ino_t>> m_sockets;  // descriptor and socket inode
};

class AnswerWatch {
public:
    AnswerWatch() = default;
    ~AnswerWatch();
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    // A new link: its socket (fd -1 when not found: then nothing is watched) and the limit (0:
    // none). Called, like forget(), by the thread that owns the connection, before the socket
    // can be closed.
    void watch(const LinkSocket& socket, std::chrono::milliseconds limit);
    void forget();
    // The current link was shut down because an answer did not come in time.
    bool cut() const { return m_cut.load(std::memory_order_acquire); }
    int socket() const { return m_socket.fd; }
    std::chrono::milliseconds limit() const { return m_limit; }

    // One driver call that waits for the server, from its start to its return.
    class Call {
    public:
        explicit Call(AnswerWatch& watch);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        AnswerWatch* m_watch = nullptr;
    };

private:
    void begin();
    void end();
    void run();
    void cutLocked();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    LinkSocket m_socket;
    std::chrono::milliseconds m_limit{0};
    std::chrono::steady_clock::time_point m_deadline;
    quint64 m_call = 0;     // calls begun
    quint64 m_cutCall = 0;  // the call the socket was shut down for
    // When the thread wakes next by itself (max: it waits for a call).
    std::chrono::steady_clock::time_point m_sleepsUntil =
        std::chrono::steady_clock::time_point::max();
    bool m_busy = false;
    bool m_stop = false;
    std::atomic<bool> m_cut{false};
};

}  // namespace odbc::detail
