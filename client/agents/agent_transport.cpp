/*
 * Carries agent messages and a few smaller lookups over HTTP. A message first tries a local
 * gateway and goes through the server's relay only when the gateway surely did not get it. Free
 * functions turn a status and a body into a result without throwing, so the coroutines only build
 * the request, wait and choose the outcome. Requests are scoped to m_calls, which ends with the
 * transport, and a LifeGuard token is checked after each wait before members are used.
 */
#include "agents/agent_transport.h"

#include "agents/gateway_url.h"
#include "connection/http.h"
#include "connection/single_request.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>

namespace tandry::agents {
namespace {

bool ok(int status) {
    return status >= 200 && status <= 299;
}

// Broken JSON and JSON that is not an object both give an empty object. isObject lets a caller
// tell these from a real "{}".
QJsonObject objectOf(const QByteArray& body, bool* isObject = nullptr) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    const bool object = error.error == QJsonParseError::NoError && document.isObject();
    if (isObject)
        *isObject = object;
    return object ? document.object() : QJsonObject();
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

AgentChatResult decodeAgentChat(int status, const QByteArray& body) {
    bool isObject = false;
    const QJsonObject object = objectOf(body, &isObject);
    AgentChatResult result;
    // The status is judged before the body's shape, so an error page that is not JSON still yields
    // a useful text: status 502 with HTML gives "Agent chat failed: 502".
    if (!ok(status)) {
        const QJsonValue error = object.value("error");
        result.error = error.isString() && !error.toString().isEmpty()
                           ? error.toString()
                           : QStringLiteral("Agent chat failed: ") + QString::number(status);
        return result;
    }
    if (!isObject) {
        result.error = QStringLiteral("Network request failed");
        return result;
    }
    // A missing or non-text reply leaves the optional empty without making the result an error;
    // the turn may have given only tool calls.
    if (object.value("reply").isString())
        result.reply = object.value("reply").toString();
    result.replyId = object.value("replyId").toString();
    result.toolCalls = object.value("toolCalls").toArray();
    return result;
}

AgentActivity decodeAgentActivityAnswer(int status, const QByteArray& body) {
    bool isObject = false;
    const QJsonObject object = objectOf(body, &isObject);
    AgentActivity activity;
    // The untouched default has no steps and done = true, so a failed lookup reads as a finished
    // turn.
    if (!ok(status) || !isObject)
        return activity;
    activity.steps = object.value("steps").toArray();
    // Only a literal false means still running; a missing field or another type counts as done.
    activity.done = object.value("done") != QJsonValue(false);
    return activity;
}

std::optional<QString> decodeGatewayReply(const QByteArray& body) {
    // Takes no status, so the caller has to rule out a failed one first. An empty result means
    // that the gateway answered without text.
    const QJsonValue reply = objectOf(body).value("reply");
    return reply.isString() ? std::optional<QString>(reply.toString()) : std::nullopt;
}

std::optional<QString> decodeGatewayUrl(int status, const QByteArray& body) {
    if (!ok(status))
        return std::nullopt;
    const QJsonValue url = objectOf(body).value("gatewayUrl");
    // An empty address is treated like none, so a value returned from here is never an empty
    // string.
    if (!url.isString() || url.toString().isEmpty())
        return std::nullopt;
    return url.toString();
}

QString gatewaySaveError(int status, const QByteArray& body) {
    if (ok(status))
        return {};
    const QJsonObject object = objectOf(body);
    // "error" wins over "message" when both hold text; an empty or non-text value falls through to
    // the next, and at last to the status.
    for (const char* name : {"error", "message"}) {
        const QJsonValue value = object.value(QLatin1String(name));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
    }
    return QStringLiteral("Failed to save gateway URL: ") + QString::number(status);
}

bool mentionsMissingGateway(const QString& error) {
    // Matches anywhere and in any case, so "Gateway request timed out" also counts through the
    // word "gateway".
    static const QRegularExpression pattern(QStringLiteral("503|not configured|gateway|Agent not"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(error).hasMatch();
}

AgentTransport::AgentTransport(Dependencies dependencies)
    : m_deps(std::move(dependencies)) {
}

AgentTransport::~AgentTransport() {
    // The guard ends before the calls do: dropping m_calls can wake a waiting coroutine, which
    // must then find its token dead instead of using members that are going away.
    m_guard.end();
    m_calls.reset();
}

QCoro::Task<AgentChatResult> AgentTransport::sendAgentMessage(SendOptions options) {
    const LifeGuard::Token token = m_guard.token();
    const QString gatewayUrl = options.gatewayUrl.trimmed();
    // Tool results skip the gateway, since both direct calls can carry only a message text.
    if (!options.toolResults && tryGatewayDirectly(gatewayUrl, m_deps.securePage)) {
        // One co_await per statement: gcc 12 destroys the result of a co_await inside ?: twice.
        DirectOutcome outcome;
        if (options.gatewayType == u"openclaw")
            outcome = co_await sendOpenClawMessage(gatewayUrl, options.message, options.openclawGatewayToken,
                                                   m_deps.openClaw);
        else
            outcome = co_await sendAgentMessageToGateway(gatewayUrl, options.message);
        co_await stayAlive(token);
        // Reply and Failed are both final, because the gateway may have the message by then;
        // sending it through the server too could run the turn twice. A failed outcome keeps its
        // partial reply beside the error.
        if (outcome.kind != DirectOutcome::Kind::NotDelivered) {
            AgentChatResult result;
            result.direct = true;
            result.reply = outcome.reply;
            if (outcome.kind == DirectOutcome::Kind::Failed)
                result.error = outcome.error;
            co_return result;
        }
    }
    // The options can be moved here because nothing after this line reads them.
    AgentChatResult result = co_await sendThroughServer(std::move(options));
    co_await stayAlive(token);
    co_return result;
}

QCoro::Task<AgentChatResult> AgentTransport::sendThroughServer(SendOptions options) {
    const LifeGuard::Token token = m_guard.token();
    AgentChatResult result;
    // Needed before the connection below: abortRequested is emitted once, so an abort made earlier
    // would never be heard.
    if (options.abort && options.abort->aborted()) {
        result.error = QStringLiteral("Network request aborted");
        co_return result;
    }
    QJsonObject body;
    // The body holds either tool results or a message, not both. Blank optional fields are left
    // out rather than sent empty.
    if (options.toolResults)
        body.insert("toolResults", *options.toolResults);
    else
        body.insert("message", options.message);
    const QString machine = options.machineId.trimmed();
    if (!machine.isEmpty())
        body.insert("machineId", machine);
    if (!options.gatewayType.isEmpty())
        body.insert("gatewayType", options.gatewayType);
    if (!options.notify.value("name").toString().isEmpty())
        body.insert("notify", options.notify);
    if (!options.requestId.isEmpty())
        body.insert("requestId", options.requestId);

    SingleRequest http;
    http.url = serverUrl(m_deps.serverUrl(), QStringLiteral("/v1/agent/chat"));
    http.headers = {{"Authorization", "Bearer " + m_deps.credentials().token.toUtf8()},
                    {"Content-Type", "application/json"}};
    http.body = compact(body);
    // Connecting may not take longer than the whole call: with a chat limit of 1000 ms the
    // connection gets at most 1000 ms as well.
    http.connectTimeoutMs = std::min(kHttpTimeoutMs, m_deps.chatTimeoutMs);
    http.timeoutMs = m_deps.chatTimeoutMs;
    // One request, never repeated: the turn may run however the answer fares. Its scope ends with this
    // transport or at the caller's abort.
    QPointer<QObject> scope(new QObject(m_calls.get()));
    if (options.abort)
        QObject::connect(options.abort.get(), &AbortController::abortRequested, scope.data(),
                         [scope] { delete scope.data(); });
    http.scope = scope;
    const SingleAnswer answer = co_await sendSingleRequest(std::move(http));
    co_await stayAlive(token);
    // Without this every finished call would leave its scope under m_calls. After an abort the
    // pointer is null and the delete has no effect.
    delete scope.data();
    // Whether the request had gone out makes no difference here, as no other route is left to try;
    // only the cause picks the text.
    if (answer.stage == SingleAnswer::Stage::Answered)
        result = decodeAgentChat(answer.status, answer.body);
    else if (answer.aborted)
        result.error = QStringLiteral("Network request aborted");
    else if (answer.tooLarge)
        result.error = answer.error; // a refusal of ours, not the network's: not tried again
    else if (answer.timedOut)
        result.error = QStringLiteral("Network request timed out");
    else
        result.error = QStringLiteral("Network request failed");
    co_return result;
}

QCoro::Task<DirectOutcome> AgentTransport::sendAgentMessageToGateway(QString url, QString message) {
    const LifeGuard::Token token = m_guard.token();
    SingleRequest http;
    // Strict parsing makes a malformed address an invalid URL instead of letting Qt repair it into
    // something else.
    http.url = QUrl(gatewayMessageUrl(url), QUrl::StrictMode);
    http.headers = {{"Content-Type", "application/json"}};
    http.body = compact(QJsonObject{{"message", message}});
    http.connectTimeoutMs = m_deps.gateway.connectTimeoutMs;
    http.timeoutMs = m_deps.gateway.replyTimeoutMs;
    http.scope = QPointer<QObject>(m_calls.get());
    const SingleAnswer answer = co_await sendSingleRequest(std::move(http));
    co_await stayAlive(token);
    // Until the request has gone out the gateway cannot have the message: a refusal, a missing host or a
    // connection that does not open in time leaves it to the server. After that every failure is final.
    if (answer.stage == SingleAnswer::Stage::NotSent)
        co_return DirectOutcome{DirectOutcome::Kind::NotDelivered, std::nullopt, answer.error};
    // Checked before the Sent stage, so the size error keeps its own text and is not reported as a
    // plain gateway failure.
    if (answer.tooLarge)
        co_return DirectOutcome{DirectOutcome::Kind::Failed, std::nullopt, answer.error};
    if (answer.stage == SingleAnswer::Stage::Sent)
        co_return DirectOutcome{DirectOutcome::Kind::Failed, std::nullopt,
                                answer.timedOut ? QStringLiteral("Gateway request timed out")
                                                : QStringLiteral("Gateway request failed")};
    // Even a 404 or 503 is Failed and not NotDelivered: the gateway has seen the request, so the
    // server must not get the message as well.
    if (!ok(answer.status))
        co_return DirectOutcome{DirectOutcome::Kind::Failed, std::nullopt,
                                QStringLiteral("Gateway returned ") + QString::number(answer.status)};
    co_return DirectOutcome{DirectOutcome::Kind::Reply, decodeGatewayReply(answer.body), {}};
}

QCoro::Task<AgentActivity> AgentTransport::getAgentActivity(QString sessionId, QString gatewayType,
                                                            QString machineId) {
    const LifeGuard::Token token = m_guard.token();
    QList<QPair<QString, QString>> query{
        {"sessionId", sessionId},
        {"gatewayType", gatewayType.isEmpty() ? QStringLiteral("tui") : gatewayType}};
    // A blank machine id is left out of the query, while a blank gateway type becomes "tui".
    if (!machineId.trimmed().isEmpty())
        query.append(qMakePair(QStringLiteral("machineId"), machineId.trimmed()));
    HttpRequest http;
    http.url = serverUrl(m_deps.serverUrl(), withQuery(QStringLiteral("/v1/agent/activity"), query));
    http.headers.append({QByteArray("Authorization"), "Bearer " + m_deps.credentials().token.toUtf8()});
    http.scope = QPointer<QObject>(m_calls.get());
    AgentActivity activity;
    try {
        const HttpResponse answer = co_await sendHttp(m_deps.network, std::move(http));
        co_await stayAlive(token);
        activity = decodeAgentActivityAnswer(answer.status, answer.body);
    } catch (const std::exception&) {
    }
    // co_await is not allowed inside a catch handler, so the path after a failure checks the token
    // here.
    co_await stayAlive(token);
    co_return activity;
}

QCoro::Task<std::optional<QJsonObject>> AgentTransport::getLinkPreview(QString url) {
    const LifeGuard::Token token = m_guard.token();
    // Asks for the entry and not its value, because a stored empty optional is a remembered
    // refusal and has to stop a new request too. Two calls for one address at the same time both
    // go out, since the entry is written only after an answer.
    if (m_previews.contains(url))
        co_return m_previews.value(url);
    HttpRequest http;
    http.url = serverUrl(m_deps.serverUrl(), withQuery(QStringLiteral("/v1/link-preview"), {{"url", url}}));
    http.headers.append({QByteArray("Authorization"), "Bearer " + m_deps.credentials().token.toUtf8()});
    http.timeoutMs = m_deps.previewTimeoutMs;
    http.maxAnswerBytes = limits::kPreviewAnswer;
    http.scope = QPointer<QObject>(m_calls.get());
    std::optional<QJsonObject> preview;
    bool tooLarge = false;
    try {
        const HttpResponse answer = co_await sendHttp(m_deps.network, std::move(http));
        co_await stayAlive(token);
        bool isObject = false;
        const QJsonObject body = objectOf(answer.body, &isObject);
        // Any other answer, such as a 404 or a body that is not an object, leaves the preview
        // empty and is stored that way below.
        if (answer.ok() && isObject)
            preview = body;
        // A refusal is final for this run; a time-out or a network failure is tried again next time.
        m_previews.insert(url, preview);
    } catch (const AnswerTooLarge&) {
        // Only noted here; the cache is a member and may be written only after the token check
        // below.
        tooLarge = true;
    } catch (const std::exception&) {
    }
    co_await stayAlive(token);
    if (tooLarge)
        m_previews.insert(url, std::nullopt); // it would be as large again
    co_return preview;
}

QCoro::Task<std::optional<QString>> AgentTransport::getAgentGatewayUrl(QString machineId, QString type) {
    const LifeGuard::Token token = m_guard.token();
    QList<QPair<QString, QString>> query{{"type", type.isEmpty() ? QStringLiteral("tui") : type}};
    if (!machineId.trimmed().isEmpty())
        query.append(qMakePair(QStringLiteral("machineId"), machineId.trimmed()));
    HttpRequest http;
    http.url = serverUrl(m_deps.serverUrl(), withQuery(QStringLiteral("/v1/agents/gateway"), query));
    http.headers.append({QByteArray("Authorization"), "Bearer " + m_deps.credentials().token.toUtf8()});
    http.scope = QPointer<QObject>(m_calls.get());
    std::optional<QString> url;
    try {
        const HttpResponse answer = co_await sendHttp(m_deps.network, std::move(http));
        co_await stayAlive(token);
        url = decodeGatewayUrl(answer.status, answer.body);
    } catch (const std::exception&) {
    }
    co_await stayAlive(token);
    // Empty stands for a network failure, a refusal and no address set alike; a caller cannot tell
    // them apart.
    co_return url;
}

QCoro::Task<QString> AgentTransport::setAgentGatewayUrl(QString machineId, QString url, QString type) {
    const LifeGuard::Token token = m_guard.token();
    const QString trimmed = url.trimmed();
    const QJsonObject body{
        {"machineId", machineId},
        {"gatewayUrl", trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed)},
        {"type", type.isEmpty() ? QStringLiteral("tui") : type}};
    HttpRequest http;
    http.method = "PUT";
    http.url = serverUrl(m_deps.serverUrl(), QStringLiteral("/v1/agents/gateway"));
    http.headers.append({QByteArray("Authorization"), "Bearer " + m_deps.credentials().token.toUtf8()});
    http.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    http.body = compact(body);
    http.scope = QPointer<QObject>(m_calls.get());
    QString error;
    try {
        const HttpResponse answer = co_await sendHttp(m_deps.network, std::move(http));
        co_await stayAlive(token);
        error = gatewaySaveError(answer.status, answer.body);
    } catch (const std::exception& failure) {
        // The exception text becomes the result, since an empty string would tell the caller that
        // the address was saved.
        error = QString::fromUtf8(failure.what());
    }
    co_await stayAlive(token);
    co_return error;
}

} // namespace tandry::agents
