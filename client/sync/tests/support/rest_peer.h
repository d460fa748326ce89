#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace tandry::testing {

// A loopback HTTP peer for the engine's REST calls: the test's handler answers each request, or holds it
// (nullopt) until the test answers it with `release` or never. Requests for the realtime channel are held.
class RestPeer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray body;
    };
    struct Answer {
        int status = 200;
        QByteArray body = "{}";
    };
    using Handler = std::function<std::optional<Answer>(const Request&)>;

    explicit RestPeer(QObject* parent = nullptr);

    QString endpoint() const; // http://127.0.0.1:<port>
    void onRequest(Handler handler) { m_handler = std::move(handler); }
    QList<Request> requests() const { return m_requests; }
    int held() const;
    // The held requests (path and query) whose connection the client closed before any answer.
    QList<QByteArray> dropped() const { return m_dropped; }
    // Answers every held request with `answer`.
    void release(Answer answer);

private:
    void onReadable(QTcpSocket* socket);
    static void write(QTcpSocket* socket, const Answer& answer);

    QTcpServer* m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_held;
    QList<QByteArray> m_dropped;
};

} // namespace tandry::testing
