/*
 * Relays loopback TCP connections to the server on upstreamPort. From a chosen connection on, it
 * clears the TLS capability bit in the server's greeting before passing it to the client. An
 * acceptor thread takes connections and starts one relay thread for each. Each relay reads the
 * greeting, edits it if needed, then pumps bytes both ways and appends the client's bytes to that
 * connection's Seen entry. m_mutex guards m_seen, which the acceptor, the relays and Connections()
 * share. m_stop, set by the destructor, ends the accept and pump loops within about one 50 ms
 * poll.
 */
#pragma once

// A TCP relay on loopback in front of a MariaDB server that can clear the
// TLS capability in the server's greeting, as an attacker on the way would,
// and records what each client sent after the greeting.

#include <QByteArray>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace extra {

class StrippingProxy
{
public:
    // Connections from the firstStripped-th (counted from 1) on get a
    // greeting without TLS; 0 strips none.
    StrippingProxy(quint16 upstreamPort, int firstStripped)
        : m_upstream(upstreamPort), m_firstStripped(firstStripped)
    {
        // The address is zero-initialised, so the port is 0 and the kernel picks a free one, which
        // getsockname reads back; on any failure m_port stays 0 and no thread starts.
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(m_listener, 8) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~StrippingProxy()
    {
        // The acceptor is joined before m_relays is walked, so the vector can no longer grow while
        // it is iterated.
        m_stop = true;
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (std::thread &t : m_relays)
            t.join();
        ::close(m_listener);
    }
    quint16 Port() const { return m_port; }

    struct Seen
    {
        bool stripped = false;
        QByteArray fromClient; // everything the client sent after the greeting
    };
    std::vector<Seen> Connections() const
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            size_t index;
            {
                std::lock_guard lock(m_mutex);
                index = m_seen.size();
                // With firstStripped 2, the first connection (index 0) gives 1 >= 2, false, and
                // the second (index 1) gives 2 >= 2, true, so it and every later one are stripped.
                m_seen.push_back({m_firstStripped > 0 && int(index) + 1 >= m_firstStripped, {}});
            }
            m_relays.emplace_back([this, client, index] { relay(client, index); });
        }
    }

    static bool readExactly(int fd, char *into, size_t n)
    {
        while (n) {
            const ssize_t got = ::recv(fd, into, n, 0);
            if (got <= 0)
                return false;
            into += got;
            n -= size_t(got);
        }
        return true;
    }

    void relay(int client, size_t index)
    {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_upstream);
        bool stripped;
        {
            std::lock_guard lock(m_mutex);
            stripped = m_seen[index].stripped;
        }
        char header[4];
        if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            readExactly(server, header, 4)) {
            // The packet length is three little-endian bytes; the fourth header byte, the sequence
            // number, is forwarded unchanged.
            const size_t length = quint8(header[0]) | quint8(header[1]) << 8 | quint8(header[2]) << 16;
            QByteArray greeting(qsizetype(length), '\0');
            if (readExactly(server, greeting.data(), length)) {
                // The greeting starts with a protocol byte and then the NUL-terminated version
                // string; searching from 1 finds that string's end, for example 6 for a
                // five-character version.
                const qsizetype end = greeting.indexOf('\0', 1);
                // For end 6 this gives 6+1+4+8+1+1 = 21, past the connection id, scramble part and
                // filler.
                const qsizetype at = end + 1 + 4 + 8 + 1 + 1; // the high byte of the low capabilities
                if (stripped && end > 0 && at < greeting.size())
                    greeting[at] = char(quint8(greeting[at]) & ~0x08); // CLIENT_SSL is 0x0800
                ::send(client, header, 4, MSG_NOSIGNAL);
                ::send(client, greeting.constData(), size_t(greeting.size()), MSG_NOSIGNAL);
                // After the greeting, bytes are copied in both directions without change.
                pump(client, server, index);
            }
        }
        ::close(server);
        ::close(client);
    }

    void pump(int client, int server, size_t index)
    {
        char buffer[16384];
        while (!m_stop) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                // POLLHUP and POLLERR also lead to recv, which then returns 0 or -1 and ends this
                // relay.
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t got = ::recv(p[i].fd, buffer, sizeof buffer, 0);
                if (got <= 0)
                    return;
                if (i == 0) {
                    std::lock_guard lock(m_mutex);
                    m_seen[index].fromClient.append(buffer, got);
                }
                // A short or failed send also ends the relay, and relay then closes both sockets.
                if (::send(i == 0 ? server : client, buffer, size_t(got), MSG_NOSIGNAL) != got)
                    return;
            }
        }
    }

    quint16 m_upstream;
    int m_firstStripped;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_relays; // touched by the acceptor only until it is joined
    mutable std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

} // namespace extra
