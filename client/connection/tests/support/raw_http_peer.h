#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace tandry::testing {

// A loopback HTTP peer on a thread of its own, so that it goes on serving whatever the test's event loop
// does. It takes one connection at a time, reads one request (head and Content-Length body), counts it and
// writes the scripted pieces of its answer, bytes as they are, then closes the connection (or holds it open
// until the client closes it). Between two pieces it may wait at a gate; every wait is bounded.
class RawHttpPeer {
public:
    struct Script {
        Script(QList<QByteArray> pieces = {}, bool hold = false, std::function<bool()> gate = {})
            : pieces(std::move(pieces))
            , hold(hold)
            , gate(std::move(gate)) {}
        QList<QByteArray> pieces; // written in order; none: closed without an answer
        bool hold;                // keep the connection open after the last piece, until the client leaves
        // Called on the peer's thread before each piece after the first; false when it gave up waiting.
        std::function<bool()> gate;
    };

    explicit RawHttpPeer(Script script);
    ~RawHttpPeer();
    RawHttpPeer(const RawHttpPeer&) = delete;
    RawHttpPeer& operator=(const RawHttpPeer&) = delete;

    QString url(const QString& path = QStringLiteral("/x")) const;
    int connections() const { return m_connections.load(); }
    int requests() const { return m_requests.load(); }
    int closedByClient() const { return m_closedByClient.load(); }
    bool gatesPassed() const { return !m_gateFailed.load(); }
    QByteArray lastRequest() const;

    // Waits, running the event loop, until every connection the client opened so far has been served: one
    // made before this call is counted when it returns.
    void settle();

    // Polls `ready` until it holds or `limit` passes; for gates.
    static bool waitUntil(const std::function<bool()>& ready,
                          std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    void run();
    void serve(int socket);

    Script m_script;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_requests{0};
    std::atomic<int> m_closedByClient{0};
    std::atomic<bool> m_gateFailed{false};
    std::atomic<int> m_settleAsked{0};
    std::atomic<int> m_settleDone{0};
    mutable std::mutex m_mutex;
    QByteArray m_lastRequest;
    std::thread m_thread;
};

} // namespace tandry::testing
