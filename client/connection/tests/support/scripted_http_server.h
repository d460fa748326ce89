#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace tandry::testing {

// A loopback HTTP peer that answers each request with the next scripted answer and records what it was sent.
class ScriptedHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray location = {}; // sent as the Location header when set
    };
    struct Request {
        QByteArray method;
        QByteArray target;                    // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit ScriptedHttpServer(QObject* parent = nullptr);

    QString endpoint() const; // http://127.0.0.1:<port>
    // Answers in order; once they run out every request gets 200 "{}".
    void script(QList<Answer> answers) { m_answers = std::move(answers); }
    QList<Request> requests() const { return m_requests; }

private:
    void onReadable(QTcpSocket* socket);

    QTcpServer* m_server;
    QList<Answer> m_answers;
    QList<Request> m_requests;
};

} // namespace tandry::testing
