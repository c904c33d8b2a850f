#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

// A relay between the client and the test server that can cut the link when told: at the next
// COMMIT (before the server gets it, or after the server has answered it), at once, or by
// refusing every connection as a stopped server would.
class LinkCutter {
public:
    enum class AtCommit { Pass, BeforeServer, AfterServer };

    explicit LinkCutter(int serverPort) : m_serverPort(serverPort) {
        listenOn(0);
        m_thread = std::thread([this] { relay(); });
    }
    ~LinkCutter() {
        m_stop = true;
        m_thread.join();
        closeAll();
        if (m_listener >= 0) ::close(m_listener);
    }

    int port() const { return m_port; }
    void cutAtCommit(AtCommit mode) { m_atCommit = int(mode); }
    void cutNow() { m_cutNow = true; }
    // New connections are refused (the links already open stay).
    void setRefusing(bool refusing) { m_refusing = refusing; }
    // Waits until the relay thread has acted on what it was told.
    void settle() {
        for (int i = 0; i < 100 && (m_cutNow || m_refusing != m_listenerClosed); ++i)
            QThread::msleep(20);
    }
    int commitsCut() const { return m_commitsCut; }

private:
    struct Link {
        int client = -1;
        int server = -1;
        bool closeOnServerAnswer = false;
    };

    void listenOn(int port) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(port));
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listener, 16) != 0)
            qFatal("link cutter cannot listen");
        socklen_t len = sizeof a;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }

    int connectServer() const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(m_serverPort));
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }

    void closeLink(Link& l) {
        if (l.client >= 0) ::close(l.client);
        if (l.server >= 0) ::close(l.server);
        l.client = l.server = -1;
    }
    void closeAll() {
        for (Link& l : m_links) closeLink(l);
        m_links.clear();
    }

    void relay() {
        char buffer[65536];
        while (!m_stop) {
            if (m_cutNow) {
                closeAll();
                m_cutNow = false;
            }
            if (m_refusing && !m_listenerClosed) {
                ::close(m_listener);
                m_listener = -1;
                m_listenerClosed = true;
            } else if (!m_refusing && m_listenerClosed) {
                listenOn(m_port);
                m_listenerClosed = false;
            }
            std::vector<pollfd> fds;
            if (m_listener >= 0) fds.push_back({m_listener, POLLIN, 0});
            for (const Link& l : m_links) {
                fds.push_back({l.client, POLLIN, 0});
                fds.push_back({l.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            size_t i = 0;
            if (m_listener >= 0 && fds[i++].revents) {
                Link l;
                l.client = ::accept(m_listener, nullptr, nullptr);
                l.server = connectServer();
                if (l.client >= 0 && l.server >= 0)
                    m_links.push_back(l);
                else
                    closeLink(l);
            }
            for (size_t k = 0; k < m_links.size() && i + 1 < fds.size() + 1; ++k, i += 2) {
                Link& l = m_links[k];
                if (i + 1 >= fds.size() + 1) break;
                if (fds[i].revents) {  // client to server
                    const ssize_t n = ::recv(l.client, buffer, sizeof buffer, 0);
                    if (n <= 0) {
                        closeLink(l);
                        continue;
                    }
                    const bool commit =
                        QByteArrayView(buffer, n).indexOf(QByteArrayView("COMMIT")) >= 0;
                    const int mode = m_atCommit;
                    if (commit && mode == int(AtCommit::BeforeServer)) {
                        m_atCommit = int(AtCommit::Pass);
                        ++m_commitsCut;
                        closeLink(l);
                        continue;
                    }
                    if (commit && mode == int(AtCommit::AfterServer)) {
                        m_atCommit = int(AtCommit::Pass);
                        ++m_commitsCut;
                        l.closeOnServerAnswer = true;
                    }
                    ::send(l.server, buffer, size_t(n), MSG_NOSIGNAL);
                }
                if (l.server >= 0 && fds[i + 1].revents) {  // server to client
                    const ssize_t n = ::recv(l.server, buffer, sizeof buffer, 0);
                    if (n <= 0 || l.closeOnServerAnswer) {
                        closeLink(l);
                        continue;
                    }
                    ::send(l.client, buffer, size_t(n), MSG_NOSIGNAL);
                }
            }
            std::erase_if(m_links, [](const Link& l) { return l.client < 0; });
        }
    }

    const int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::vector<Link> m_links;  // relay thread only
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cutNow{false};
    std::atomic<bool> m_refusing{false};
    std::atomic<bool> m_listenerClosed{false};
    std::atomic<int> m_atCommit{0};
    std::atomic<int> m_commitsCut{0};
};
