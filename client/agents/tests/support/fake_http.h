#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

namespace tandry::agents::testing {

// A loopback HTTP peer for the transport's tests: each request is answered by the next scripted step (the
// last one repeats), and every request it read is kept.
class FakeHttp : public QObject {
    Q_OBJECT
public:
    struct Step {
        enum class Kind { Answer, CutAfterRequest, Silent } kind = Kind::Answer;
        int status = 200;
        QByteArray body = "{}";
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };

    explicit FakeHttp(QList<Step> steps, QObject* parent = nullptr);
    QString url() const;
    const QList<Request>& requests() const { return m_requests; }

    // A loopback port that nobody listens on.
    static quint16 closedPort();

private:
    void serve(class QTcpSocket* socket);

    QTcpServer m_server;
    QList<Step> m_steps;
    QList<Request> m_requests;
};

} // namespace tandry::agents::testing
