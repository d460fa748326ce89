/*
 * Joins the voice session to the rest of the client. Store and sync events pass through
 * VoiceHooks, which turns them into text for the VoiceSession, and the agent's tool calls come
 * back through ClientTools to the host. Session, tools and hooks refer to each other through
 * callbacks that look the members up when called, which lets them be built one after another.
 * Status and problem changes are passed on as signals, and starts pressed by the user are tracked
 * until they connect, fail or end.
 */
#include "voice/voice_assistant.h"

#include "store/storage.h"
#include "sync/sync.h"
#include "voice/languages.h"
#include "voice/voice_texts.h"

#include <utility>

namespace tandry::voice {

VoiceAssistant::VoiceAssistant(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
    , m_host(*parts.storage, *parts.sync, [this](bool allowed) {
        track(QStringLiteral("permission_response"), {{QStringLiteral("allowed"), allowed}});
    }) {
    Storage& storage = *m_parts.storage;
    // The tools need the session's id and the session needs the tools. The callback breaks this
    // circle by reading m_session only when a tool runs, after it has been created below.
    m_tools = std::make_unique<ClientTools>(
        m_host, [this] { return m_session->currentSessionId(); }, &m_rooms);

    VoiceSession::Dependencies deps;
    deps.conversation = m_parts.conversation;
    deps.microphone = m_parts.microphone;
    deps.player = m_parts.player;
    deps.tools = m_tools.get();
    deps.agents = m_parts.agents;
    deps.statusChanged = [&storage](const QString& status) {
        storage.setRealtimeStatus(status);
    };
    deps.sessionVariables = [this](const QString& sessionId, const QString& initialContext) {
        const std::optional<Session> session = m_host.session(sessionId);
        const SessionMessages* held = m_parts.storage->sessionMessages(sessionId);
        // Messages that are not held are passed on as nullopt, not as an empty list, because
        // threadContext words the two cases differently.
        const std::optional<QList<MessagePtr>> messages =
            held ? std::optional<QList<MessagePtr>>(held->messages.items()) : std::nullopt;
        const QString name = voiceSessionName(session);
        return QJsonObject{{"sessionName", name},
                           {"threadContext", threadContext(name, initialContext, messages)}};
    };
    // The setting is read on each call, so a changed language is picked up without rebuilding the
    // session. A value that is not a string counts as no preference.
    deps.languageCode = [&storage] {
        const QJsonValue setting = storage.state().settings.value(QStringLiteral("voiceAssistantLanguage"));
        return voiceCodeFromPreference(setting.isString() ? std::optional<QString>(setting.toString())
                                                          : std::nullopt);
    };
    deps.stopped = [this] {
        m_hooks->onVoiceStopped();
    };
    m_session = std::make_unique<VoiceSession>(deps, this);

    m_hooks = std::make_unique<VoiceHooks>(
        VoiceOutlet{[this] { return m_session->isStarted(); },
                    [this](const QString& text) { m_session->sendContextualUpdate(text); },
                    [this](const QString& text) {
                        m_session->sendTextMessage(text);
                    }},
        VoiceStoreView{[this](const QString& id) { return m_host.session(id); },
                       [this](const QString& id) -> std::optional<QList<MessagePtr>> {
                           const SessionMessages* held = m_parts.storage->sessionMessages(id);
                           if (!held)
                               return std::nullopt;
                           return held->messages.items();
                       }});

    VoiceEvents events;
    events.messages = [this](const QString& id, const QList<MessagePtr>& messages) {
        m_hooks->onMessages(id, messages);
    };
    events.permissionRequested = [this](const QString& id, const QString& request, const QString& tool,
                                        const QJsonValue& arguments) {
        m_hooks->onPermissionRequested(id, request, tool, arguments);
    };
    events.ready = [this](const QString& id) {
        m_hooks->onReady(id);
    };
    events.focused = [this](const QString& id, const QJsonObject& metadata) {
        m_hooks->onSessionFocus(id, metadata);
    };
    // Both conditions are needed: a binding can outlive a failed conversation, so a matching id
    // alone does not show that voice is running.
    events.runsFor = [this](const QString& id) {
        return m_session->isStarted() && m_session->currentSessionId() == id;
    };
    events.sendText = [this](const QString& text) {
        m_session->sendTextMessage(text);
    };
    events.sendContext = [this](const QString& text) {
        m_session->sendContextualUpdate(text);
    };
    // These callbacks hold a pointer to this object, so the destructor replaces them with empty
    // ones.
    m_parts.sync->setVoiceEvents(events);

    connect(m_session.get(), &VoiceSession::statusChanged, this, [this] {
        // A new start (for a session or for Rooms) leaves the last conversation's problem behind.
        if (m_session->status() == u"connecting" && !m_problem.isEmpty()) {
            m_problem.clear();
            emit problemChanged();
        }
        // A retry can only start a session conversation. Once a Rooms start is under way the
        // remembered session is forgotten, so that an error in Rooms does not offer to start
        // something else.
        if (m_session->status() == u"connecting" && !m_session->currentRoomsThreadId().isEmpty())
            m_retrySession.clear();
        // Only a start made by toggleForSession sets m_pressedStart. Taking the id out here means
        // one press is counted once, even if the status becomes connected again.
        if (!m_pressedStart.isEmpty() && m_session->status() == u"connected")
            track(QStringLiteral("voice_session_started"),
                  {{QStringLiteral("sessionId"), std::exchange(m_pressedStart, {})}});
        else if (m_session->status() == u"disconnected")
            m_pressedStart.clear(); // ended before it connected
        emit statusChanged();
    });
    connect(m_session.get(), &VoiceSession::bindingChanged, this, &VoiceAssistant::statusChanged);
    // Every way into "error" says why right after.
    connect(m_session.get(), &VoiceSession::problem, this, [this](const QString& message) {
        m_problem = message;
        emit problemChanged();
        if (!m_pressedStart.isEmpty() && m_session->status() == u"error")
            settlePressedStart(message);
    });
}

void VoiceAssistant::track(const QString& event, const QVariantMap& properties) {
    if (m_parts.track)
        m_parts.track(event, properties);
}

// The pressed start is cleared before the signal goes out, so a handler that presses start again
// does not have its new id wiped afterwards.
void VoiceAssistant::settlePressedStart(const QString& problem) {
    const QString sessionId = std::exchange(m_pressedStart, {});
    track(QStringLiteral("voice_session_error"),
          {{QStringLiteral("error"), problem.isEmpty() ? QStringLiteral("Unknown error") : problem}});
    emit startFailed(sessionId);
}

VoiceAssistant::~VoiceAssistant() {
    m_parts.sync->setVoiceEvents({});
}

QString VoiceAssistant::status() const {
    return m_session->status();
}

// Starts only from "disconnected" or "error". True means that a start was attempted, not that it
// worked: the result shows in the status and the problem text.
bool VoiceAssistant::startForSession(const QString& sessionId) {
    const QString current = m_session->status();
    if (sessionId.isEmpty() || (current != u"disconnected" && current != u"error"))
        return false;
    if (!m_problem.isEmpty()) {
        m_problem.clear();
        emit problemChanged();
    }
    // Remembered before the start, since a start that fails at once must already be open to a
    // retry.
    m_retrySession = sessionId;
    // The hooks go first because the text they return becomes the initial context of the
    // conversation.
    const QString initial = m_hooks->onVoiceStarted(sessionId);
    m_session->startRealtimeSession(sessionId, initial);
    return true;
}

// One button for both directions: it stops a connected conversation and starts one otherwise. A
// press while connecting is ignored, so a double click does not cancel or repeat the start.
void VoiceAssistant::toggleForSession(const QString& sessionId) {
    const QString current = m_session->status();
    if (sessionId.isEmpty() || current == u"connecting")
        return;
    if (current == u"connected") {
        stop();
        track(QStringLiteral("voice_session_stopped"));
        return;
    }
    // Set before the start: a start can fail before it returns (no microphone, no agent configured).
    m_pressedStart = sessionId;
    startForSession(sessionId);
}

bool VoiceAssistant::canRetry() const {
    return m_session->status() == u"error" && !m_retrySession.isEmpty();
}

bool VoiceAssistant::retry() {
    return canRetry() && startForSession(m_retrySession);
}

// A deliberate stop also forgets the session to retry, so canRetry stays false until another
// session start.
void VoiceAssistant::stop() {
    m_retrySession.clear();
    m_session->stopRealtimeSession();
}

// The hooks are told first, so the agent hears of the newly focused session before its tool calls
// are bound to it. A Rooms conversation keeps its own binding whatever session is focused.
void VoiceAssistant::focusSession(const QString& sessionId) {
    if (sessionId.isEmpty())
        return;
    m_hooks->onSessionFocus(sessionId);
    if (m_session->isStarted() && m_session->currentRoomsThreadId().isEmpty())
        m_session->updateCurrentSessionId(sessionId);
}

} // namespace tandry::voice
