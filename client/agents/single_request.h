#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrl>

namespace tandry::agents {

// One HTTP/1.1 request that is sent at most once. Qt's network access manager sends a request again when the
// peer closes the connection before answering, which would hand an agent the same message twice; a message to
// an agent goes out through this instead, which also tells whether the request had left when it failed.
struct SingleRequest {
    QByteArray method = "POST";
    QUrl url; // http or https
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int connectTimeoutMs = 10000; // until the request is written
    int timeoutMs = 1920000;      // the whole call
    QPointer<QObject> scope;      // its end aborts the call
};

struct SingleAnswer {
    enum class Stage {
        NotSent, // no connection, refused, or it did not open in time: the peer has nothing
        Sent,    // the request left, no whole answer came back
        Answered,
    };
    Stage stage = Stage::NotSent;
    int status = 0;
    QByteArray body;
    bool timedOut = false;
    bool aborted = false;
    QString error;
};

QCoro::Task<SingleAnswer> sendSingleRequest(SingleRequest request);

} // namespace tandry::agents
