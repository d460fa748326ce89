/*
 * Drives a chat with one agent. The route and the client decide the thread, the machine and the
 * gateway address; send() stores the user's message and starts run(), which waits for the
 * transport and then stores the reply or raises an alert. The list on screen is a copy of the
 * stored thread, refreshed by load() when the store reports a change. m_sending allows one message
 * at a time, and coroutines check a LifeGuard token after each wait before they touch the model
 * again.
 */
#include "agents/agent_chat_model.h"

#include "agents/agents_client.h"
#include "rooms/rooms_ids.h"
#include "rooms/rooms_storage.h"
#include "text/translations.h"

#include <QDateTime>
#include <QJsonArray>

namespace tandry::agents {

AgentChatModel::AgentChatModel(QObject* parent)
    : QObject(parent) {
}

AgentChatModel::~AgentChatModel() {
    // Ended first, so that a coroutine still waiting for an answer finds its token dead and leaves
    // the members alone.
    m_guard.end();
    if (m_agents && m_listener)
        m_agents->threads().unsubscribe(m_listener);
}

void AgentChatModel::setAgents(AgentsClient* client) {
    if (client == m_agents)
        return;
    // The callback holds a bare this, so it has to leave the old client before another one is
    // taken; 0 then stands for no subscription.
    if (m_agents && m_listener)
        m_agents->threads().unsubscribe(m_listener);
    m_listener = 0;
    m_agents = client;
    if (m_agents)
        m_listener = m_agents->threads().subscribe(rooms::kThreadsKey, [this](const QString&) {
            // During a send append() has already put the message on screen, so a notice from the
            // store needs no reload.
            if (!m_sending)
                load();
        });
    load();
    loadGatewayUrl();
    emit changed();
}

void AgentChatModel::setRouteParams(const QVariantMap& params) {
    m_params = params;
    m_threadId = params.value("threadId").toString().trimmed();
    load();
    loadGatewayUrl();
    emit changed();
}

QString AgentChatModel::gatewayType() const {
    // Any value other than "openclaw", a missing one included, counts as "tui".
    return m_params.value("gatewayType").toString() == u"openclaw" ? QStringLiteral("openclaw")
                                                                   : QStringLiteral("tui");
}

QString AgentChatModel::machineId() const {
    // The route comes first, then the client's preferred machine, then "local", so the result is
    // never empty.
    const QString fromRoute = m_params.value("machineId").toString().trimmed();
    if (!fromRoute.isEmpty())
        return fromRoute;
    const QString preferred = m_agents ? m_agents->preferredGatewayMachineId() : QString();
    return preferred.isEmpty() ? QStringLiteral("local") : preferred;
}

void AgentChatModel::load() {
    QVariantList shown;
    if (m_agents && !m_threadId.isEmpty()) {
        if (const auto thread = m_agents->threads().thread(m_threadId)) {
            for (const QJsonValue& message : thread->value("messages").toArray()) {
                const QJsonObject object = message.toObject();
                shown.append(QVariantMap{{"id", object.value("id").toString()},
                                         {"role", object.value("role").toString()},
                                         {"content", object.value("content").toString()}});
            }
        }
    }
    // Comparing first keeps the view from rebuilding on store notices that change nothing shown.
    // With no client or no thread id the list becomes empty.
    if (shown != m_messages) {
        m_messages = shown;
        emit messagesChanged();
    }
}

QCoro::Task<> AgentChatModel::loadGatewayUrl() {
    if (!m_agents || !m_agents->signedIn())
        co_return;
    const LifeGuard::Token token = m_guard.token();
    // If the route changes while load 1 is waiting, load 2 raises the counter to 2; the late
    // answer of load 1 then sees 1 != 2 and is dropped.
    const int load = ++m_gatewayLoads; // only the latest route's answer counts
    // The machine the messages go to, "local" included: its gateway is the one to try directly.
    const std::optional<QString> url =
        co_await m_agents->transport().getAgentGatewayUrl(machineId(), gatewayType());
    co_await stayAlive(token);
    if (load != m_gatewayLoads)
        co_return;
    // No answer and no address set both end as an empty string, which also turns on the OpenClaw
    // banner for that gateway type.
    m_gatewayUrl = url.value_or(QString());
    emit changed();
}

bool AgentChatModel::canSend(const QString& text) const {
    return !text.trimmed().isEmpty() && !m_sending && m_agents && m_agents->signedIn();
}

// Callers need a client and a thread id in place. The map has the same three fields as in load(),
// so a reload of the same stored message compares equal.
void AgentChatModel::append(const QJsonObject& message) {
    m_messages.append(QVariantMap{{"id", message.value("id").toString()},
                                  {"role", message.value("role").toString()},
                                  {"content", message.value("content").toString()}});
    emit messagesChanged();
    m_agents->threads().appendMessagesToThread(m_threadId, machineId(), {message}, gatewayType());
}

bool AgentChatModel::send(const QString& typed) {
    if (!canSend(typed))
        return false;
    // Asked before any state changes: the text and the exact address are set aside, and false
    // leaves the input filled until the answer comes.
    if (gatewayType() == u"openclaw" && m_agents->gatewayTokenQuestionNeeded(m_gatewayUrl)) {
        m_questionedText = typed;
        m_questionedUrl = m_gatewayUrl;
        emit gatewayTokenQuestion(m_gatewayUrl.trimmed());
        return false;
    }
    QString text = typed.trimmed();
    // Cut after trimming, so surrounding blanks do not use up the limit: 70000 characters become
    // the first 65536.
    if (text.size() > kMaxLength)
        text.truncate(kMaxLength);
    // Set before append(), because the store listener looks at it.
    m_sending = true;
    if (m_threadId.isEmpty())
        m_threadId = rooms::newChatThreadId(m_agents->threads().clock());
    emit changed();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    append({{"id", "u-" + QString::number(now)}, {"role", "user"}, {"content", text}});
    run(text);
    // True means that the message was taken over, not that it arrived; run() reports a failure
    // later through alertRequested.
    return true;
}

bool AgentChatModel::answerGatewayTokenQuestion(bool sendToken) {
    // Emptied at once, so a second answer to the same question sends nothing.
    const QString text = std::exchange(m_questionedText, {});
    const QString url = std::exchange(m_questionedUrl, {});
    if (text.isEmpty() || !m_agents)
        return false;
    // Applies to the address the user was asked about. send() then checks the current address
    // again, which may have changed in the meantime.
    if (sendToken)
        m_agents->trustGateway(url);
    else
        m_agents->withholdGatewayToken(url);
    return send(text);
}

QCoro::Task<> AgentChatModel::run(QString text) {
    const LifeGuard::Token token = m_guard.token();
    SendOptions options;
    options.message = text;
    options.machineId = machineId();
    options.gatewayUrl = m_gatewayUrl;
    options.gatewayType = gatewayType();
    if (gatewayType() == u"openclaw")
        options.openclawGatewayToken = m_agents->gatewayTokenFor(m_gatewayUrl);
    const AgentChatResult result = co_await m_agents->transport().sendAgentMessage(options);
    co_await stayAlive(token);
    // Released before the client check, so the input is usable again even when the client went
    // away during the wait.
    m_sending = false;
    emit changed();
    if (!m_agents)
        co_return;
    const QString now = QString::number(QDateTime::currentMSecsSinceEpoch());
    // What a gateway streamed before it stopped is kept, and the failure is still shown.
    if (result.reply)
        append({{"id", "a-" + now}, {"role", "assistant"}, {"content", *result.reply}});
    else if (result.ok() && !result.toolCalls.isEmpty())
        append({{"id", "t-" + now},
                {"role", "assistant"},
                {"content", t(QStringLiteral("agents.chatToolCallNote"))}});
    if (!result.ok())
        emit alertRequested(t(QStringLiteral("common.error")), failureText(result.error, gatewayType()));
}

QString AgentChatModel::failureText(const QString& error, const QString& gatewayType, bool securePage) {
    QString text = error.isEmpty() ? t(QStringLiteral("errors.unknownError")) : error;
    // Tests the raw error, not the translated text. "Agent chat failed: 503" gets the hint, "Agent
    // chat failed: 500" does not.
    if (mentionsMissingGateway(error)) {
        text += QStringLiteral("\n\n") + t(QStringLiteral("agents.gatewayNotConfiguredHint"));
        if (gatewayType == u"openclaw" && securePage)
            text += QStringLiteral("\n\n") + t(QStringLiteral("agents.openclaw503HttpsHint"));
    }
    return text;
}

void AgentChatModel::archive() {
    if (!m_agents || m_threadId.isEmpty())
        return;
    m_agents->threads().setThreadArchived(m_threadId, true);
    emit archived();
}

} // namespace tandry::agents
