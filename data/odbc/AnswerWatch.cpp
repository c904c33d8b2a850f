/*
 * Detects a database link that stopped answering and cuts it. SocketList snapshots the process's
 * sockets from /proc/self/fd. newSocketTo compares a later snapshot with an earlier one to find
 * the single new socket whose peer is the server. AnswerWatch holds that socket and a time limit,
 * and each Call brackets one call to the server. begin sets a deadline and starts the watch thread
 * on first use. run waits under m_mutex until the call ends or the deadline passes, then shuts the
 * socket down so that a call blocked on it returns, and sets m_cut.
 */
#include "data/odbc/AnswerWatch.h"

#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace odbc::detail {

namespace {

bool sameAddress(const sockaddr_storage& a, socklen_t aLength, const sockaddr_storage& b,
                 socklen_t bLength) {
    return aLength == bLength && std::memcmp(&a, &b, aLength) == 0;
}

// Whether a socket's peer is `host`:`port`.
bool peerIs(const sockaddr_storage& peer, const QString& host, const QString& port) {
    if (peer.ss_family == AF_UNIX) {
        if (!host.startsWith(QLatin1Char('/'))) return false;
        // A local socket is matched by its path: the host directory, then "/.s.PGSQL.", then the
        // port.
        const QByteArray path = (host + QStringLiteral("/.s.PGSQL.") + port).toLocal8Bit();
        return path == reinterpret_cast<const sockaddr_un&>(peer).sun_path;
    }
    if (peer.ss_family != AF_INET && peer.ss_family != AF_INET6) return false;
    addrinfo hints{};
    hints.ai_family = peer.ss_family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A host that does not resolve never matches.
    if (getaddrinfo(host.toUtf8().constData(), port.toUtf8().constData(), &hints, &found) != 0)
        return false;
    bool match = false;
    for (const addrinfo* a = found; a && !match; a = a->ai_next) {
        if (peer.ss_family == AF_INET) {
            const auto& p = reinterpret_cast<const sockaddr_in&>(peer);
            const auto* q = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            // One resolved address with the same port and address is enough.
            match = p.sin_port == q->sin_port && p.sin_addr.s_addr == q->sin_addr.s_addr;
        } else {
            const auto& p = reinterpret_cast<const sockaddr_in6&>(peer);
            const auto* q = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
            match = p.sin6_port == q->sin6_port &&
                    std::memcmp(&p.sin6_addr, &q->sin6_addr, sizeof p.sin6_addr) == 0;
        }
    }
    freeaddrinfo(found);
    return match;
}

}  // namespace

bool LinkSocket::stillThere() const {
    if (fd < 0) return false;
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    // Both ends are compared because a closed descriptor's number can be reused by another socket,
    // and the cut must not shut that socket down.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0 ||
        !sameAddress(a, length, local, localLength))
        return false;
    length = sizeof a;
    return getpeername(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0 &&
           sameAddress(a, length, peer, peerLength);
}

SocketList::SocketList() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return;
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        struct stat info {};
        // The directory's own descriptor is skipped; each socket is kept with its inode.
        if (fd != own && fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode))
            m_sockets.emplace_back(fd, info.st_ino);
    }
    closedir(dir);
}

LinkSocket SocketList::newSocketTo(const QString& host, const QString& port) const {
    const SocketList now;
    LinkSocket found;
    int matches = 0;
    for (const auto& socket : now.m_sockets) {
        // Sockets in the earlier snapshot are skipped. The fd and inode are compared together, so
        // a new socket on a reused number still counts as new.
        if (std::find(m_sockets.cbegin(), m_sockets.cend(), socket) != m_sockets.cend()) continue;
        LinkSocket s;
        s.fd = socket.first;
        s.peerLength = sizeof s.peer;
        s.localLength = sizeof s.local;
        if (getpeername(s.fd, reinterpret_cast<sockaddr*>(&s.peer), &s.peerLength) != 0 ||
            getsockname(s.fd, reinterpret_cast<sockaddr*>(&s.local), &s.localLength) != 0 ||
            !peerIs(s.peer, host, port))
            continue;
        found = s;
        ++matches;
    }
    // Two or more new sockets to the server are ambiguous, so none is watched.
    return matches == 1 ? found : LinkSocket{};
}

AnswerWatch::~AnswerWatch() {
    {
        std::lock_guard lock(m_mutex);
        // m_stop is set under the lock so that run cannot miss it between its check and its wait.
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

void AnswerWatch::watch(const LinkSocket& socket, std::chrono::milliseconds limit) {
    std::lock_guard lock(m_mutex);
    m_socket = socket;
    m_limit = limit;
    // A new socket or limit starts with no cut recorded.
    m_cut.store(false, std::memory_order_release);
}

// A zero limit makes each later Call leave the watch idle.
void AnswerWatch::forget() { watch(LinkSocket{}, std::chrono::milliseconds(0)); }

AnswerWatch::Call::Call(AnswerWatch& watch) {
    // Read by the owning thread, which alone changes them.
    if (watch.m_socket.fd < 0 || watch.m_limit.count() <= 0) return;
    m_watch = &watch;
    m_watch->begin();
}

AnswerWatch::Call::~Call() {
    if (m_watch) m_watch->end();
}

void AnswerWatch::begin() {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        // m_call numbers the calls, and m_cutCall lets run cut each call at most once.
        ++m_call;
        m_busy = true;
        m_deadline = std::chrono::steady_clock::now() + m_limit;
        if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
        // A thread waiting for an earlier call's deadline wakes then and waits on for this one:
        // most calls cost a lock and no wake-up. (A shorter limit since can make it later.)
        wake = m_deadline < m_sleepsUntil;
    }
    if (wake) m_wake.notify_one();
}

void AnswerWatch::end() {
    std::lock_guard lock(m_mutex);
    m_busy = false;
}

void AnswerWatch::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (!m_busy || m_cutCall == m_call) {
            // Idle, or already cut: the thread waits until begin or the destructor wakes it.
            m_sleepsUntil = std::chrono::steady_clock::time_point::max();
            m_wake.wait(lock);
        } else if (std::chrono::steady_clock::now() < m_deadline) {
            m_sleepsUntil = m_deadline;
            // A spurious or early wake-up just goes round the loop and checks again.
            m_wake.wait_until(lock, m_deadline);
        } else {
            cutLocked();
            m_cutCall = m_call;
        }
    }
}

void AnswerWatch::cutLocked() {
    if (!m_socket.stillThere()) return;
    // The limit is logged in whole seconds, so 1500 ms shows as 1.
    qWarning("no answer from the database server for %lld s: the link is taken as lost",
             static_cast<long long>(m_limit.count() / 1000));
    ::shutdown(m_socket.fd, SHUT_RDWR);
    m_cut.store(true, std::memory_order_release);
}

}  // namespace odbc::detail
