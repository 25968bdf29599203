/*
 * Relays TCP between loopback clients and a target port, using one poll loop on a thread of its
 * own. Each accepted client is connected to the target at once and kept as a Pair, with a buffer
 * in each direction. The test thread steers the loop only through atomics and the mutex-guarded
 * drop text. It writes a byte to a pipe so that a waiting poll returns at once. The poll set is
 * rebuilt on every pass, so any change takes effect on the next pass.
 */
#include "tcp_relay.h"

#include <cerrno>
#include <chrono>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Caps each buffer at 1 MiB. A side whose buffer is full stops being read until the buffer has
// drained, so a slow peer holds back the fast one instead of the memory growing.
constexpr int BufferLimit = 1 << 20;
// A server whose client was dropped gets this long to finish what it was sent.
constexpr auto DrainTime = std::chrono::seconds(5);

// Sets fd to -1 after closing it, so calling this twice is harmless and a closed side is seen as
// negative everywhere.
void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void nonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is there into `into`; false at end of stream or on an error.
bool readInto(int fd, QByteArray& into)
{
    // Reads until the socket would block, so one POLLIN empties what is queued, up to the buffer
    // cap.
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            into.append(chunk, n);
            // A full buffer counts as success; the rest stays in the socket until the buffer
            // shrinks.
            if (into.size() >= BufferLimit)
                return true;
            continue;
        }
        if (n == 0)
            return false;
        // Would-block and interruption are not failures; any other error, like end of stream,
        // closes the pair.
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
}

// Writes what it can of `from`, removing it; false on an error.
bool writeFrom(int fd, QByteArray& from)
{
    while (!from.isEmpty()) {
        // MSG_NOSIGNAL makes a send to a peer that has gone away fail with an error instead of
        // raising SIGPIPE and killing the test process.
        const ssize_t n = ::send(fd, from.constData(), size_t(from.size()), MSG_NOSIGNAL);
        if (n > 0) {
            from.remove(0, n);
            continue;
        }
        // A send that returns 0 counts as a failure; only a send that would block or was
        // interrupted leaves the pair open with data still queued.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
    return true;
}

} // namespace

struct TcpRelay::Pair {
    int client = -1;
    int server = -1;
    QByteArray toServer;
    QByteArray toClient;
    // The client is closed once toServer has gone out.
    bool dropClientWhenSent = false;
    // The client is gone; the server is read until it closes or the drain time is up.
    bool draining = false;
    // Set when the client is closed, to the current time plus DrainTime.
    std::chrono::steady_clock::time_point drainUntil;

    void close()
    {
        closeFd(client);
        closeFd(server);
    }
};

TcpRelay::TcpRelay(quint16 targetPort) : m_targetPort(targetPort)
{
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back into
    // m_port.
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listen, 64);
    socklen_t length = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    nonBlocking(m_listen);
    // If the pipe cannot be made, wake() does nothing and the loop only notices changes when its
    // 100 ms poll timeout expires.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
    // Started last, once every descriptor the thread uses exists.
    m_thread = std::thread([this] { run(); });
}

TcpRelay::~TcpRelay()
{
    // m_stop is set before the wake, so the loop sees it as soon as poll returns. The join must
    // come before the listener and pipe are closed, because the thread still polls them.
    m_stop = true;
    wake();
    m_thread.join();
    closeFd(m_listen);
    closeFd(m_wake[0]);
    closeFd(m_wake[1]);
}

void TcpRelay::pass()
{
    m_stalled = false;
    wake();
}

void TcpRelay::stall()
{
    m_stalled = true;
    wake();
}

void TcpRelay::dropAfterClientSends(const QByteArray& text)
{
    {
        const std::lock_guard lock(m_mutex);
        m_dropText = text;
    }
    // Clears a stall too, so the bytes holding the text can actually reach the relay.
    m_stalled = false;
    wake();
}

void TcpRelay::dropAll()
{
    m_dropAll = true;
    wake();
}

void TcpRelay::wake()
{
    if (m_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(m_wake[1], &byte, 1);
    }
}

void TcpRelay::run()
{
    std::vector<Pair> pairs;
    while (!m_stop) {
        // exchange consumes the request, so one dropAll() closes only the connections that exist
        // at that moment.
        if (m_dropAll.exchange(false)) {
            for (Pair& p : pairs)
                p.close();
            pairs.clear();
        }
        // Read once per pass, so each pair is polled under the same stall state.
        const bool stalled = m_stalled;
        const auto now = std::chrono::steady_clock::now();

        std::vector<pollfd> fds;
        fds.push_back({m_listen, POLLIN, 0});
        fds.push_back({m_wake[0], POLLIN, 0});
        for (const Pair& p : pairs) {
            short clientEvents = 0;
            short serverEvents = 0;
            // When stalled, no events are requested, so neither side is read or written. Hang-ups
            // are still reported but are ignored, because every read also requires POLLIN to have
            // been asked for.
            if (!stalled) {
                // A client marked for dropping is no longer read, so nothing it sends after the
                // matching bytes reaches the server.
                if (p.client >= 0 && !p.dropClientWhenSent && p.toServer.size() < BufferLimit)
                    clientEvents |= POLLIN;
                if (p.client >= 0 && !p.toClient.isEmpty())
                    clientEvents |= POLLOUT;
                if (p.toClient.size() < BufferLimit)
                    serverEvents |= POLLIN;
                if (!p.toServer.isEmpty())
                    serverEvents |= POLLOUT;
            }
            // A closed client has fd -1, which poll skips. Keeping the entry anyway preserves the
            // 2 + 2i and 3 + 2i positions used after the poll.
            fds.push_back({p.client, clientEvents, 0});
            fds.push_back({p.server, serverEvents, 0});
        }
        ::poll(fds.data(), nfds_t(fds.size()), 100);

        // Empties the pipe, so that a wake counts once and does not make every later poll return
        // at once.
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        if (m_stop)
            break;

        // Pairs accepted in this pass are appended only after this loop, so every pair indexed
        // here has its entries in fds.
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            const pollfd& c = fds[2 + 2 * i];
            const pollfd& s = fds[3 + 2 * i];
            bool ok = true;
            // Hang-up and error also lead into readInto, where end of stream or the error returns
            // false and closes the pair.
            if (p.client >= 0 && (c.revents & (POLLIN | POLLHUP | POLLERR)) && (c.events & POLLIN)) {
                ok = readInto(p.client, p.toServer);
                QByteArray text;
                {
                    const std::lock_guard lock(m_mutex);
                    text = m_dropText;
                }
                // The text is looked for only in bytes not yet forwarded. Clearing it under the
                // lock makes the drop apply to just this one connection.
                if (ok && !text.isEmpty() && p.toServer.contains(text)) {
                    {
                        const std::lock_guard lock(m_mutex);
                        m_dropText.clear();
                    }
                    p.dropClientWhenSent = true;
                }
            }
            if (ok && (s.revents & POLLOUT))
                ok = writeFrom(p.server, p.toServer);
            if (ok && (s.revents & (POLLIN | POLLHUP | POLLERR)) && (s.events & POLLIN)) {
                ok = readInto(p.server, p.toClient);
                // With no client left, the server's replies are read only so that it can finish,
                // and they are thrown away.
                if (p.draining)
                    p.toClient.clear();
            }
            if (ok && p.client >= 0 && (c.revents & POLLOUT))
                ok = writeFrom(p.client, p.toClient);
            // The client is closed only once everything it sent, including the matched text, has
            // been written to the server.
            if (ok && p.dropClientWhenSent && p.toServer.isEmpty() && p.client >= 0) {
                closeFd(p.client);
                p.toClient.clear();
                p.draining = true;
                p.drainUntil = now + DrainTime;
            }
            // A draining pair is closed after DrainTime even if the server has not closed by then.
            if (!ok || (p.draining && now > p.drainUntil))
                p.close();
        }
        // Only p.close() sets server to -1, so only pairs closed in this pass are removed.
        std::erase_if(pairs, [](const Pair& p) { return p.server < 0; });

        if (fds[0].revents & POLLIN) {
            for (;;) {
                // The listener is non-blocking, so accept4 fails once the backlog is empty and the
                // loop ends there.
                const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0)
                    break;
                // Counted before the connect, so a client whose target refused the connection is
                // still included in accepted().
                ++m_accepted;
                const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in target{};
                target.sin_family = AF_INET;
                target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                target.sin_port = htons(m_targetPort);
                // This connect blocks the relay thread until the target answers. If it fails, the
                // client is closed at once and sees the connection end.
                if (::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
                    ::close(server);
                    ::close(client);
                    continue;
                }
                nonBlocking(client);
                nonBlocking(server);
                Pair p;
                p.client = client;
                p.server = server;
                pairs.push_back(std::move(p));
            }
        }
    }
    for (Pair& p : pairs)
        p.close();
}
