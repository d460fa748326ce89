/*
 * Runs one voice conversation by tying the conversation, microphone and optional player and tools
 * together through signals. A start call records the binding, opens the microphone and only then
 * starts the agent. Text sent before the status reaches "connected" waits in m_queue and goes out
 * from onConnected(). m_status gates both microphone audio and text, so it has to change before
 * anything that depends on it. Stop, disconnect, failure and device loss all release the audio
 * devices before they report the new status.
 */
#include "voice/voice_session.h"

#include <QCoroTask>

namespace tandry::voice {

VoiceSession::VoiceSession(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies)) {
    // Both pointers are dereferenced without further checks, so they must be set; the player and
    // the tools may be null.
    Q_ASSERT(m_deps.conversation && m_deps.microphone);
    connect(m_deps.conversation, &Conversation::connected, this, &VoiceSession::onConnected);
    connect(m_deps.conversation, &Conversation::disconnected, this, &VoiceSession::onDisconnected);
    connect(m_deps.conversation, &Conversation::failed, this, &VoiceSession::onFailed);
    connect(m_deps.conversation, &Conversation::toolCall, this, &VoiceSession::onToolCall);
    // The microphone opens before the agent answers, so audio captured while the status is still
    // "connecting" is dropped here, not queued.
    connect(m_deps.microphone, &Microphone::captured, this, [this](const QByteArray& pcm) {
        if (m_status == u"connected")
            m_deps.conversation->sendAudio(pcm);
    });
    connect(m_deps.microphone, &Microphone::lost, this, [this](const QString& message) {
        // An unplugged device ends the conversation rather than leaving the agent waiting for speech.
        m_deps.conversation->end();
        releaseAudio();
        m_queue.clear();
        setStatus(QStringLiteral("error"));
        emit problem(message);
    });
    if (m_deps.player) {
        connect(m_deps.conversation, &Conversation::agentAudio, m_deps.player, &SpeechPlayer::play);
        connect(m_deps.conversation, &Conversation::interrupted, m_deps.player, &SpeechPlayer::clear);
    }
}

VoiceSession::~VoiceSession() {
    *m_alive = false;
    if (m_started || m_deps.microphone->isOpen()) {
        m_deps.conversation->end();
        releaseAudio();
    }
}

// Stores the value before notifying, so a listener that reads status() sees the new one. The
// callback runs before the signal, and an unchanged status notifies nobody.
void VoiceSession::setStatus(const QString& status) {
    if (status == m_status)
        return;
    m_status = status;
    if (m_deps.statusChanged)
        m_deps.statusChanged(status);
    emit statusChanged();
}

// Sets "connecting" before trying the device, and reuses a microphone that is already open. On
// false the status and the user message are already set, so callers just return.
bool VoiceSession::openMicrophone() {
    setStatus(QStringLiteral("connecting"));
    if (m_deps.microphone->isOpen() || m_deps.microphone->open())
        return true;
    setStatus(QStringLiteral("error"));
    emit problem(QStringLiteral("No microphone is available"));
    return false;
}

void VoiceSession::begin(const QString& agentId, const QJsonObject& variables, const QString& language) {
    // The microphone is already open when begin() runs, so a missing agent id has to release it
    // again before reporting the error.
    if (agentId.isEmpty()) {
        releaseAudio();
        setStatus(QStringLiteral("error"));
        emit problem(QStringLiteral("The voice assistant is not configured"));
        return;
    }
    m_deps.conversation->start({agentId, variables, language});
}

void VoiceSession::startRealtimeSession(const QString& sessionId, const QString& initialContext) {
    m_sessionId = sessionId;
    m_roomsThreadId.clear();
    m_started = true;
    // Announced before the microphone is tried, so listeners know the session even if opening
    // fails.
    emit bindingChanged();
    if (!openMicrophone())
        return;
    QJsonObject variables =
        m_deps.sessionVariables ? m_deps.sessionVariables(sessionId, initialContext) : QJsonObject{};
    // insert() replaces an existing key, so sessionId here and the two context entries below win
    // over what the callback supplied. sessionName is only a fallback. An empty initialContext
    // gives hasContext false.
    variables.insert("sessionId", sessionId);
    if (!variables.contains("sessionName"))
        variables.insert("sessionName", QStringLiteral("your project"));
    variables.insert("initialConversationContext", initialContext);
    variables.insert("hasContext", !initialContext.isEmpty());
    begin(m_deps.agents.sessionAgentId, variables, m_deps.languageCode ? m_deps.languageCode() : QString());
}

void VoiceSession::startRoomsRealtimeSession(const QString& threadId, const QString& agentName,
                                             const QString& context) {
    // A Rooms conversation uses the thread id as its session id too; a non-empty m_roomsThreadId
    // is what tells the two kinds apart.
    m_sessionId = threadId;
    m_roomsThreadId = threadId;
    m_started = true;
    emit bindingChanged();
    if (!openMicrophone()) {
        // Only the Rooms binding is undone. The second signal is needed because listeners were
        // already told of the thread above.
        m_roomsThreadId.clear();
        emit bindingChanged();
        return;
    }
    begin(m_deps.agents.roomsAgentId, QJsonObject{{"agentName", agentName}, {"roomsContext", context}}, {});
}

void VoiceSession::stopRealtimeSession() {
    m_deps.conversation->end();
    releaseAudio();
    // Unsent text belongs to the conversation being ended; left in the queue, it would be
    // delivered to the next agent that connects.
    m_queue.clear();
    setStatus(QStringLiteral("disconnected"));
    m_sessionId.clear();
    m_roomsThreadId.clear();
    m_started = false;
    emit bindingChanged();
    if (m_deps.stopped)
        m_deps.stopped();
}

void VoiceSession::updateCurrentSessionId(const QString& sessionId) {
    if (sessionId == m_sessionId)
        return;
    // Changes only the id that currentSessionId() reports; a Rooms binding stays as it is.
    m_sessionId = sessionId;
    emit bindingChanged();
}

void VoiceSession::releaseAudio() {
    m_deps.microphone->close();
    if (m_deps.player)
        m_deps.player->close();
}

void VoiceSession::send(OutgoingQueue::Kind kind, const QString& text) {
    // In any status but "connected" the item is queued with its kind, so that onConnected() can
    // later replay it as the right type of message.
    if (m_status != u"connected") {
        m_queue.push(kind, text);
        return;
    }
    if (kind == OutgoingQueue::Kind::Text)
        m_deps.conversation->sendUserMessage(text);
    else
        m_deps.conversation->sendContextualUpdate(text);
}

void VoiceSession::sendTextMessage(const QString& text) {
    send(OutgoingQueue::Kind::Text, text);
}

void VoiceSession::sendContextualUpdate(const QString& text) {
    send(OutgoingQueue::Kind::Context, text);
}

void VoiceSession::onConnected() {
    // Must come before the loop: with the status still "connecting", send() would push each item
    // back onto the queue instead of delivering it.
    setStatus(QStringLiteral("connected"));
    for (const OutgoingQueue::Item& item : m_queue.take())
        send(item.kind, item.text);
}

void VoiceSession::onDisconnected() {
    releaseAudio();
    m_queue.clear();
    setStatus(QStringLiteral("disconnected"));
}

void VoiceSession::onFailed(const QString& message) {
    releaseAudio();
    setStatus(QStringLiteral("error"));
    // The guard keeps bindingChanged from firing for a failed per-session conversation, whose
    // session id is kept.
    if (!m_roomsThreadId.isEmpty()) {
        m_roomsThreadId.clear();
        emit bindingChanged();
    }
    emit problem(message);
}

void VoiceSession::onToolCall(const QString& callId, const QString& name, const QJsonObject& parameters) {
    if (!m_deps.tools) {
        // Answers at once, in the same "error (" form that the coroutine below recognises, so the
        // agent is not left waiting for a result.
        m_deps.conversation->sendToolResult(callId, QStringLiteral("error (unknown tool ") + name + u')',
                                            true);
        return;
    }
    // The lambda captures nothing because its closure is gone before the coroutine resumes;
    // parameters passed by value live in the coroutine frame instead.
    auto run = [](VoiceSession* self, std::shared_ptr<bool> alive, ClientTools* tools,
                  QPointer<Conversation> to, QString id, QString tool, QJsonObject params) -> QCoro::Task<> {
        const QString answer = co_await tools->call(tool, params);
        // Either object may have been destroyed during the await: alive covers the session, and
        // the QPointer turns null with the conversation.
        if (!*alive || !to)
            co_return;
        Q_UNUSED(self)
        to->sendToolResult(id, answer, answer.startsWith(QStringLiteral("error (")));
    };
    // The returned task is dropped on purpose: a QCoro task starts right away and runs on without
    // its handle, so several tool calls can overlap and finish in any order.
    run(this, m_alive, m_deps.tools, m_deps.conversation, callId, name, parameters);
}

} // namespace tandry::voice
