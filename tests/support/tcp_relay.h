#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include <QByteArray>

// A TCP relay on 127.0.0.1 in front of a server, for tests of what the program does when the
// network misbehaves. It runs on a thread of its own, so it keeps working while the test's
// thread is blocked in a query.
//
// Use: TcpRelay relay(pg.port()); settings.port = relay.port(); then relay.stall() and so on.
class TcpRelay
{
public:
    // Listens on a free port of 127.0.0.1 at once.
    explicit TcpRelay(quint16 targetPort);
    // Closes every connection.
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    quint16 port() const { return m_port; }

    // Bytes flow both ways (the start).
    void pass();
    // Connections stay open but no byte passes either way, new ones too: a peer gone silent.
    void stall();
    // Once a client's bytes holding `text` have been passed to the server, that client's
    // connection is closed at once; the server still gets them and finishes. A connection that
    // breaks as COMMIT is sent. Applies once, then the relay passes again.
    void dropAfterClientSends(const QByteArray& text);
    // Closes every connection now; new ones are accepted and passed.
    void dropAll();
    // Connections accepted so far.
    int accepted() const { return m_accepted.load(); }

private:
    struct Pair;
    void run();
    void wake();

    quint16 m_targetPort;
    quint16 m_port = 0;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stalled{false};
    std::atomic<bool> m_dropAll{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::mutex m_mutex; // guards m_dropText
    QByteArray m_dropText;
    std::thread m_thread;
};
