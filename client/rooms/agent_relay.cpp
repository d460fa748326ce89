/*
 * Talks to the server's agent endpoints over HTTP and turns the answers into plain values. Each
 * call builds an authorized request, awaits it and passes status and body to a decoder that has no
 * state of its own. Failures do not reach the caller as network exceptions: chat reports them as
 * error text, while activity and replies give a default or empty result. Life tokens taken at the
 * start of each call are checked after the awaits, so a call does not carry on in a destroyed
 * relay.
 */
#include "rooms/agent_relay.h"

#include "connection/http.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tandry::rooms {
namespace {

// Only a syntax error gives nullopt. A valid array passes, so callers that need an object must
// check for one.
std::optional<QJsonValue> parse(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

bool ok(int status) {
    return status >= 200 && status <= 299;
}

} // namespace

// The status is judged before the body, since a failed answer may carry its own "error" text.
// Without a usable one, a 502 with an HTML body reads "Agent chat failed: 502".
AgentResponse decodeAgentChatAnswer(int status, const QByteArray& body) {
    const auto json = parse(body);
    const QJsonObject object = json ? json->toObject() : QJsonObject();
    AgentResponse response;
    if (!ok(status)) {
        const QJsonValue error = object.value("error");
        response.error = error.isString() && !error.toString().isEmpty()
                             ? error.toString()
                             : QStringLiteral("Agent chat failed: ") + QString::number(status);
        return response;
    }
    if (!json || !json->isObject()) {
        // The answer broke off on the way (the agent's turn may well have run): a failure of the network,
        // tried again with the same request id.
        response.error = QStringLiteral("Network request failed: the answer was cut off");
        return response;
    }
    // An object is enough for success: reply and replyId keep their defaults when absent or not
    // strings.
    response.ok = true;
    const QJsonValue reply = object.value("reply");
    if (reply.isString())
        response.reply = reply.toString();
    const QJsonValue replyId = object.value("replyId");
    if (replyId.isString())
        response.replyId = replyId.toString();
    return response;
}

AgentActivity decodeAgentActivity(int status, const QByteArray& body) {
    AgentActivity activity;
    const auto json = parse(body);
    if (!ok(status) || !json || !json->isObject())
        return activity;
    const QJsonObject object = json->toObject();
    for (const QJsonValue& step : object.value("steps").toArray())
        if (step.isObject())
            activity.steps.append(step.toObject());
    // Only a literal false means the agent is still working. A missing, null or non-boolean "done"
    // counts as done, so an incomplete answer does not keep the poller at its busy pace.
    activity.done = object.value("done") != QJsonValue(false);
    return activity;
}

QList<InboxReply> decodeInboxReplies(int status, const QByteArray& body) {
    QList<InboxReply> out;
    const auto json = parse(body);
    if (!ok(status) || !json || !json->isObject())
        return out;
    for (const QJsonValue& item : json->toObject().value("replies").toArray()) {
        const QJsonObject entry = item.toObject();
        const QJsonValue replyId = entry.value("replyId");
        // The entry is dropped without a reply id, but the rest of the list is kept.
        if (!replyId.isString() || replyId.toString().isEmpty())
            continue;
        // A missing or non-numeric time reads as 0. The range test comes before the cast because
        // converting a double that does not fit qint64 is undefined; values of 1e15 and above also
        // become 0.
        const double createdAt = entry.value("createdAt").toDouble();
        out.append({replyId.toString(), entry.value("threadId").toString(), entry.value("agentId").toString(),
                    entry.value("reply").toString(),
                    createdAt > 0 && createdAt < 1e15 ? qint64(createdAt) : 0});
    }
    return out;
}

AgentRelay::AgentRelay(Dependencies dependencies)
    : m_deps(std::move(dependencies)) {
}

AgentRelay::~AgentRelay() {
    m_guard.end(); // first: the calls aborted next resume only to stop
    m_calls.reset();
}

// Server address and token are asked for on each request, so a change applies from the next call
// on. The scope points at m_calls, the object the destructor resets to abort what is still
// running.
HttpRequest AgentRelay::request(const QByteArray& method, const QString& path) const {
    HttpRequest out;
    out.method = method;
    out.url = serverUrl(m_deps.serverUrl(), path);
    out.headers.append({QByteArray("Authorization"), "Bearer " + m_deps.credentials().token.toUtf8()});
    out.scope = QPointer<QObject>(m_calls.get());
    return out;
}

AgentSend AgentRelay::sender() {
    return [this](const AgentRequest& request, std::function<void(AgentResponse)> done) {
        // The coroutine lambda captures nothing and takes everything as parameters. Parameters are
        // copied or moved into the coroutine frame, whereas captures would die with the temporary
        // lambda while the call is still suspended.
        [](AgentRelay* self, LifeGuard::Token token, AgentRequest request,
           std::function<void(AgentResponse)> done) -> QCoro::Task<> {
            AgentResponse response = co_await self->chat(std::move(request));
            // done runs only past this check, so it is not called on behalf of a relay that has
            // gone.
            co_await stayAlive(token);
            done(std::move(response));
        }(this, m_guard.token(), request, std::move(done));
    };
}

QCoro::Task<AgentResponse> AgentRelay::chat(AgentRequest agentRequest) {
    const LifeGuard::Token token = m_guard.token();
    // Only the message is always sent; the other fields are left out when empty. For notify, an
    // empty name drops the whole object.
    QJsonObject body{{"message", agentRequest.message}};
    const QString machine = agentRequest.machineId.trimmed();
    if (!machine.isEmpty())
        body.insert("machineId", machine);
    if (!agentRequest.gatewayType.isEmpty())
        body.insert("gatewayType", agentRequest.gatewayType);
    if (!agentRequest.notify.value("name").toString().isEmpty())
        body.insert("notify", agentRequest.notify);
    if (!agentRequest.requestId.isEmpty())
        body.insert("requestId", agentRequest.requestId);
    HttpRequest http = request("POST", QStringLiteral("/v1/agent/chat"));
    http.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    http.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Zero or a negative setting selects the long default timeout.
    http.timeoutMs = m_deps.chatTimeoutMs > 0 ? m_deps.chatTimeoutMs : kLongHttpTimeoutMs;
    AgentResponse response;
    try {
        const HttpResponse answer = co_await sendHttp(m_deps.network, std::move(http));
        co_await stayAlive(token);
        response = decodeAgentChatAnswer(answer.status, answer.body);
    } catch (const std::exception& error) {
        // A call that ran out of time keeps its words (it is not tried again: the turn may still be running);
        // every other failure on the way (no such host, refused, reset) is a network failure.
        const QString what = QString::fromUtf8(error.what());
        // The match is on the exact exception text, so these words must stay in step with the HTTP
        // layer.
        response.error = what == u"Network request timed out" || what == u"Invalid request address"
                             ? what
                             : QStringLiteral("Network request failed");
    }
    // Needed again for the failure path, which skips the check inside the try; C++ does not allow
    // co_await in a catch handler.
    co_await stayAlive(token);
    co_return response;
}

// The strings are taken by value so that they live in the coroutine frame across the awaits.
QCoro::Task<AgentActivity> AgentRelay::activity(QString sessionId, QString gatewayType, QString machineId) {
    const LifeGuard::Token token = m_guard.token();
    QList<QPair<QString, QString>> query{
        {"sessionId", sessionId},
        {"gatewayType", gatewayType.isEmpty() ? QStringLiteral("tui") : gatewayType}};
    if (!machineId.trimmed().isEmpty())
        query.append({"machineId", machineId.trimmed()});
    HttpRequest http = request("GET", withQuery(QStringLiteral("/v1/agent/activity"), query));
    // Stays at its default when the request fails, so one unreachable agent does not break the
    // poller's round for the others.
    AgentActivity activity;
    try {
        const HttpResponse answer = co_await sendHttp(m_deps.network, std::move(http));
        co_await stayAlive(token);
        activity = decodeAgentActivity(answer.status, answer.body);
    } catch (const std::exception&) {
    }
    co_await stayAlive(token);
    co_return activity;
}

QCoro::Task<QList<InboxReply>> AgentRelay::replies() {
    const LifeGuard::Token token = m_guard.token();
    HttpRequest http = request("GET", QStringLiteral("/v1/agent/replies"));
    // Stays empty on failure, so a caller cannot tell a failed fetch from an empty inbox.
    QList<InboxReply> out;
    try {
        const HttpResponse answer = co_await sendHttp(m_deps.network, std::move(http));
        co_await stayAlive(token);
        out = decodeInboxReplies(answer.status, answer.body);
    } catch (const std::exception&) {
    }
    co_await stayAlive(token);
    co_return out;
}

} // namespace tandry::rooms
