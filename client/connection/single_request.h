#pragma once

#include "connection/limits.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace tandry {

// One HTTP request that leaves at most once, for a message to an agent. Qt's network access manager sends a
// request again when the peer closes the connection before answering, which would hand an agent the same
// message twice. This goes out through libcurl on a fresh connection of its own (never reused, never retried,
// no redirect followed), on a thread of its own, so that nothing a peer sends costs the event loop any work;
// the answer tells whether the request had left when it failed.
struct SingleRequest {
    QByteArray method = "POST";
    QUrl url; // http or https
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int connectTimeoutMs = 10000; // until the connection is open
    int timeoutMs = 1920000;      // the whole call
    qint64 maxAnswerBytes = limits::kAgentAnswer;
    QPointer<QObject> scope; // its end cancels the call at once
};

struct SingleAnswer {
    enum class Stage {
        NotSent, // no connection, refused, or it did not open in time: the peer has nothing
        Sent,    // the request left, or may have, and no whole answer came back
        Answered,
    };
    Stage stage = Stage::NotSent;
    int status = 0;
    QByteArray body;
    bool timedOut = false;
    bool aborted = false;  // the scope ended first
    bool tooLarge = false; // the body passed maxAnswerBytes
    QString error;
};

QCoro::Task<SingleAnswer> sendSingleRequest(SingleRequest request);

} // namespace tandry
