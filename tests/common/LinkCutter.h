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
// refusing every connection as a stopped server would. Or the link goes silent, as behind a NAT
// or VPN that drops it: nothing is forwarded any more either way, and both sockets stay open,
// so that neither end hears of it (the relay's kernel still acknowledges what the client sends).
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
    void cutAtCommit(AtCommit mode) {
        m_commitSilences = false;
        m_atCommit = int(mode);
    }
    // At the next COMMIT the link goes silent instead of closing.
    void silenceAtCommit(AtCommit mode) {
        m_commitSilences = true;
        m_atCommit = int(mode);
    }
    void cutNow() { m_cutNow = true; }
    // The links open now go silent; new links work.
    void goSilent() { m_silenceNow = true; }
    // New connections are refused (the links already open stay).
    void setRefusing(bool refusing) { m_refusing = refusing; }
    // Waits until the relay thread has acted on what it was told.
    void settle() {
        for (int i = 0; i < 100 && (m_cutNow || m_silenceNow || m_refusing != m_listenerClosed);
             ++i)
            QThread::msleep(20);
    }
    int commitsCut() const { return m_commitsCut; }
    int linksSilenced() const { return m_linksSilenced; }

private:
    enum class OnAnswer { Pass, Close, Silence };
    struct Link {
        int client = -1;
        int server = -1;
        OnAnswer onServerAnswer = OnAnswer::Pass;
        bool silent = false;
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
    void silence(Link& l) {
        l.silent = true;
        ++m_linksSilenced;
    }

    void relay() {
        char buffer[65536];
        while (!m_stop) {
            if (m_cutNow) {
                closeAll();
                m_cutNow = false;
            }
            if (m_silenceNow) {
                for (Link& l : m_links)
                    if (!l.silent) silence(l);
                m_silenceNow = false;
            }
            if (m_refusing && !m_listenerClosed) {
                ::close(m_listener);
                m_listener = -1;
                m_listenerClosed = true;
            } else if (!m_refusing && m_listenerClosed) {
                listenOn(m_port);
                m_listenerClosed = false;
            }
            // A silent link is not read at all: what arrives stays in the kernel's buffers.
            std::vector<pollfd> fds;
            std::vector<size_t> polled;  // the link of each pair of fds after the listener's
            if (m_listener >= 0) fds.push_back({m_listener, POLLIN, 0});
            for (size_t k = 0; k < m_links.size(); ++k) {
                if (m_links[k].silent) continue;
                fds.push_back({m_links[k].client, POLLIN, 0});
                fds.push_back({m_links[k].server, POLLIN, 0});
                polled.push_back(k);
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
            for (size_t k : polled) {
                Link& l = m_links[k];
                const short fromClient = fds[i++].revents;
                const short fromServer = fds[i++].revents;
                if (fromClient) {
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
                        if (m_commitSilences)
                            silence(l);
                        else
                            closeLink(l);
                        continue;
                    }
                    if (commit && mode == int(AtCommit::AfterServer)) {
                        m_atCommit = int(AtCommit::Pass);
                        ++m_commitsCut;
                        l.onServerAnswer = m_commitSilences ? OnAnswer::Silence : OnAnswer::Close;
                    }
                    ::send(l.server, buffer, size_t(n), MSG_NOSIGNAL);
                }
                if (fromServer) {
                    const ssize_t n = ::recv(l.server, buffer, sizeof buffer, 0);
                    if (n <= 0 || l.onServerAnswer == OnAnswer::Close) {
                        closeLink(l);
                        continue;
                    }
                    if (l.onServerAnswer == OnAnswer::Silence) {
                        silence(l);  // the answer is dropped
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
    std::atomic<bool> m_silenceNow{false};
    std::atomic<bool> m_commitSilences{false};
    std::atomic<int> m_linksSilenced{0};
    std::atomic<bool> m_refusing{false};
    std::atomic<bool> m_listenerClosed{false};
    std::atomic<int> m_atCommit{0};
    std::atomic<int> m_commitsCut{0};
};
