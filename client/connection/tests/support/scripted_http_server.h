#pragma once

#include "loopback_origin.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

namespace tandry::testing {

// A loopback HTTP peer that answers each request with the next scripted answer and records what it was sent.
class ScriptedHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray location = {}; // sent as the Location header when set
    };
    using Request = LoopbackOrigin::Request;

    explicit ScriptedHttpServer(QObject* parent = nullptr);

    QString endpoint() const { return m_origin.url(); } // http://127.0.0.1:<port>
    // Answers in order; once they run out every request gets 200 "{}".
    void script(QList<Answer> answers) { m_answers = std::move(answers); }
    QList<Request> requests() const { return m_origin.requests(); }

private:
    LoopbackOrigin m_origin;
    QList<Answer> m_answers;
};

} // namespace tandry::testing
