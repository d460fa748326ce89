/*
 * Turns session events into texts for the running voice conversation. An event method first calls
 * ensureFullContext, which sends the session's whole context unless m_received already lists it,
 * and then sends its own text: background through sendContext, or a turn to be answered through
 * sendUserTurn. onVoiceStarted and onVoiceStopped mark the bounds of a conversation and reset
 * m_received.
 */
#include "voice/voice_hooks.h"

#include "voice/voice_texts.h"

namespace tandry::voice {

VoiceHooks::VoiceHooks(VoiceOutlet outlet, VoiceStoreView store)
    : m_outlet(std::move(outlet))
    , m_store(std::move(store)) {
}

// Does nothing for an empty text, an unset outlet function or when no conversation runs, so the
// event methods call it without checking first.
void VoiceHooks::sendContext(const QString& text) const {
    if (!text.isEmpty() && m_outlet.running && m_outlet.running() && m_outlet.sendContext)
        m_outlet.sendContext(text);
}

void VoiceHooks::sendUserTurn(const QString& text) const {
    if (!text.isEmpty() && m_outlet.running && m_outlet.running() && m_outlet.sendUserTurn)
        m_outlet.sendUserTurn(text);
}

QString VoiceHooks::agentName(const QString& sessionId) const {
    const std::optional<Session> session = m_store.session ? m_store.session(sessionId) : std::nullopt;
    return session ? agentNameOf(*session) : kDefaultAgentName;
}

void VoiceHooks::ensureFullContext(const QString& sessionId) {
    if (m_received.contains(sessionId))
        return;
    m_received.insert(sessionId);
    const std::optional<Session> session = m_store.session ? m_store.session(sessionId) : std::nullopt;
    if (!session)
        return;
    // A session with no messages held (nullopt) is still described, with an empty list.
    const auto messages = m_store.messages ? m_store.messages(sessionId) : std::nullopt;
    sendContext(formatSessionFull(*session, messages.value_or(QList<MessagePtr>())));
}

void VoiceHooks::onSessionFocus(const QString& sessionId, const QJsonObject& metadata) {
    Q_UNUSED(metadata)
    if (sessionId == m_lastFocused)
        return;
    m_lastFocused = sessionId;
    ensureFullContext(sessionId);
    sendContext(formatSessionFocus(sessionId, agentName(sessionId)));
}

// The context goes out before the request, so the agent knows the session by the time it has to
// answer.
void VoiceHooks::onPermissionRequested(const QString& sessionId, const QString& requestId,
                                       const QString& toolName, const QJsonValue& toolArgs) {
    ensureFullContext(sessionId);
    sendUserTurn(formatPermissionRequest(sessionId, requestId, toolName, toolArgs, agentName(sessionId)));
}

void VoiceHooks::onMessages(const QString& sessionId, const QList<MessagePtr>& messages) {
    ensureFullContext(sessionId);
    sendContext(formatNewMessages(sessionId, messages, agentName(sessionId)));
}

void VoiceHooks::onReady(const QString& sessionId) {
    ensureFullContext(sessionId);
    sendUserTurn(formatReadyEvent(sessionId, agentName(sessionId)));
}

QString VoiceHooks::onVoiceStarted(const QString& sessionId) {
    // Events mark sessions as told even while no conversation runs and nothing is sent, so old
    // marks must go first. The returned text carries this session's context, hence its mark.
    m_received.clear();
    m_received.insert(sessionId);
    const std::optional<Session> session = m_store.session ? m_store.session(sessionId) : std::nullopt;
    if (!session)
        return QStringLiteral("THIS IS AN ACTIVE SESSION: \n\n");
    const auto messages = m_store.messages ? m_store.messages(sessionId) : std::nullopt;
    return QStringLiteral("THIS IS AN ACTIVE SESSION: \n\n") +
           formatSessionFull(*session, messages.value_or(QList<MessagePtr>()));
}

void VoiceHooks::onVoiceStopped() {
    m_received.clear();
}

} // namespace tandry::voice
