#pragma once

#include "connection/channel_request.h"
#include "connection/http.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>

namespace tandry {

class Sync;

// The engine's REST calls over the channel's REST helper (its server address and token). The engine's end
// aborts a call in flight, and the call unwinds without going on, failures included: a failure would resume a
// retry wait on the engine's timers.
QCoro::Task<HttpResponse> engineRequest(Sync& sync, QString path, ChannelRequestOptions options);
QCoro::Task<HttpResponse> engineGet(Sync& sync, QString path);
QCoro::Task<HttpResponse> engineSend(Sync& sync, QByteArray method, QString path, QJsonObject body);

} // namespace tandry
