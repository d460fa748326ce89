/*
 * Runs the Rooms voice agent on top of the shared voice session. Starting it hands over a text
 * summary of the conversations, and later thread changes send a new summary when the bound thread
 * has moved. Two thread ids are kept apart: the session's bound thread, which the agent was
 * started for, and m_openThread, which receives what the agent posts. Status and binding come from
 * the session rather than being stored here, and the session's signals are relayed as `changed`.
 */
#include "voice/rooms_voice.h"

#include "rooms/rooms_storage.h"
#include "voice/client_tools.h"
#include "voice/rooms_context.h"
#include "voice/voice_session.h"

#include <QJsonArray>

namespace tandry::voice {

RoomsVoiceConfig roomsVoiceConfig(const RoomsStorage& storage) {
    RoomsVoiceConfig config;
    // A stored name that is not a string is ignored and the default stays.
    const QJsonValue name = storage.readObject(rooms::kVoiceAgentKey).value(QStringLiteral("name"));
    if (name.isString())
        config.name = name.toString();
    return config;
}

void setRoomsVoiceConfig(RoomsStorage& storage, const QJsonObject& fields) {
    QJsonObject stored = storage.readObject(rooms::kVoiceAgentKey);
    // The default name is put in first, so the written document has a name even when `fields`
    // lacks one; a name in `fields` then replaces it.
    if (!stored.contains(QStringLiteral("name")))
        stored.insert(QStringLiteral("name"), RoomsVoiceConfig().name);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        stored.insert(it.key(), it.value());
    storage.writeJson(rooms::kVoiceAgentKey, stored);
}

RoomsVoice::RoomsVoice(VoiceSession& session, RoomsVoiceSend& send, RoomsStorage& storage, Post post,
                       QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_send(send)
    , m_storage(storage)
    , m_post(std::move(post)) {
    connect(&m_session, &VoiceSession::statusChanged, this, &RoomsVoice::changed);
    connect(&m_session, &VoiceSession::bindingChanged, this, &RoomsVoice::changed);
    m_threadsListener =
        m_storage.subscribeThreads([this](const QStringList& threadIds) { onThreadsChanged(threadIds); });
    m_configListener = m_storage.subscribe(rooms::kVoiceAgentKey, [this](const QString&) { emit changed(); });
}

RoomsVoice::~RoomsVoice() {
    // Both listeners and the send handler capture `this`, so they are removed before the object
    // goes away.
    m_storage.unsubscribeThreads(m_threadsListener);
    m_storage.unsubscribe(m_configListener);
    if (!m_openThread.isEmpty())
        m_send.setHandler({});
}

QString RoomsVoice::status() const {
    return m_session.status();
}

QString RoomsVoice::threadId() const {
    // In the "error" state the bound thread is still reported, which toggle() relies on.
    if (m_session.status() == u"disconnected")
        return {};
    return m_session.currentRoomsThreadId();
}

QString RoomsVoice::agentName() const {
    return roomsVoiceConfig(m_storage).name;
}

void RoomsVoice::openThread(const QString& threadId) {
    if (threadId.isEmpty() || threadId == m_openThread)
        return;
    m_openThread = threadId;
    // What the agent says goes out as the user's message in this thread, through the same dispatch.
    m_send.setHandler([this, threadId](const QString& text) {
        if (m_post)
            m_post(threadId, text);
    });
}

void RoomsVoice::closeThread(const QString& threadId) {
    // Closing a thread that is no longer the open one does nothing. If B is opened before A is
    // closed, the late close of A leaves B's handler in place.
    if (threadId.isEmpty() || threadId != m_openThread)
        return;
    m_openThread.clear();
    m_send.setHandler({});
}

QString RoomsVoice::contextFor(const QString& threadId) const {
    return buildRoomsContext(roomsSnapshot(m_storage), threadId);
}

QPair<int, QString> RoomsVoice::shapeOf(const QString& threadId) const {
    // A new message turns (4, "m4") into (5, "m5"). An edit that keeps the count and last id
    // leaves the shape equal, so it does not trigger a new summary. A missing thread gives zero
    // and an empty id.
    const auto thread = m_storage.thread(threadId);
    const QJsonArray messages = thread ? thread->value(QStringLiteral("messages")).toArray() : QJsonArray();
    return {int(messages.size()), messages.isEmpty()
                                      ? QString()
                                      : messages.last().toObject().value(QStringLiteral("id")).toString()};
}

void RoomsVoice::start(const QString& threadId) {
    if (threadId.isEmpty())
        return;
    if (m_session.isStarted())
        m_session.stopRealtimeSession();
    // Taken together with the summary below, so the next thread change is compared with what the
    // agent was told at the start.
    m_told = shapeOf(threadId);
    m_session.startRoomsRealtimeSession(threadId, agentName(), contextFor(threadId));
}

void RoomsVoice::stop() {
    // A conversation not bound to a Rooms thread is left running.
    if (!m_session.currentRoomsThreadId().isEmpty())
        m_session.stopRealtimeSession();
}

void RoomsVoice::toggle(const QString& threadId) {
    // After an error the same thread goes to start() instead, so the button retries. `this->` is
    // needed because the parameter hides the method.
    if (!threadId.isEmpty() && threadId == this->threadId() && status() != u"error")
        stop();
    else
        start(threadId);
}

void RoomsVoice::pushContext(const QString& text) {
    if (!text.isEmpty() && m_session.isStarted())
        m_session.sendContextualUpdate(text);
}

void RoomsVoice::onThreadsChanged(const QStringList& threadIds) {
    const QString bound = threadId();
    if (bound.isEmpty() || !threadIds.contains(bound))
        return;
    const QPair<int, QString> shape = shapeOf(bound);
    // Changes to the bound thread that leave its shape alone send nothing.
    if (shape == m_told)
        return;
    m_told = shape;
    pushContext(contextFor(bound));
}

} // namespace tandry::voice
