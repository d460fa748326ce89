#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace tandry::testing {

// A loopback HTTP origin for tests that need more than one (a redirect from one port to another): it answers
// each request with the next scripted answer, as raw bytes (the last one repeats), and keeps every request it
// read.
class LoopbackOrigin {
public:
    struct Request {
        QByteArray method;
        QByteArray target;                    // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    // Without answers every request gets 200 "{}".
    explicit LoopbackOrigin(QList<QByteArray> answers = {});
    QString url(const QString& path = {}) const; // http://127.0.0.1:<port><path>
    void script(QList<QByteArray> answers) { m_answers = std::move(answers); }
    // Answers each request with what `answer` makes of it instead of the script.
    void answerWith(std::function<QByteArray(const Request&)> answer) { m_answer = std::move(answer); }
    const QList<Request>& requests() const { return m_requests; }

    static QByteArray ok(const QByteArray& body, const QByteArray& type = "application/json");
    static QByteArray redirect(int status, const QString& location);

private:
    QTcpServer m_server;
    QList<QByteArray> m_answers;
    std::function<QByteArray(const Request&)> m_answer;
    QList<Request> m_requests;
};

} // namespace tandry::testing
