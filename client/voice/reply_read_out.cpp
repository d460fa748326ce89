/*
 * Watches the store's message changes and passes new agent replies of the shown session to a
 * callback, oldest first. Choosing a session sets a time limit that separates its history from
 * later replies. If its messages are not loaded yet, the limit stays open until a change arrives
 * with them loaded, and that change is consumed as history.
 */
#include "voice/reply_read_out.h"

#include "store/storage.h"

#include <algorithm>

namespace tandry::voice {

ReplyReadOut::ReplyReadOut(Storage& storage, Read read, QObject* parent)
    : QObject(parent)
    , m_storage(storage)
    , m_read(std::move(read)) {
    connect(&m_storage, &Storage::sessionMessagesChanged, this, &ReplyReadOut::onMessagesChanged);
}

std::optional<double> ReplyReadOut::newestHeld(const QString& sessionId) const {
    const SessionMessages* held = m_storage.sessionMessages(sessionId);
    if (!held || !held->isLoaded)
        return std::nullopt;
    // Index 0 is taken as the newest message. A loaded but empty session gives 0.0, so its first
    // reply with a positive time counts as new.
    return held->messages.isEmpty() ? 0.0 : held->messages.at(0)->createdAt;
}

void ReplyReadOut::setShownSession(const QString& sessionId) {
    if (sessionId == m_shown)
        return;
    m_shown = sessionId;
    m_handled.clear();
    m_historyUntil = sessionId.isEmpty() ? std::nullopt : newestHeld(sessionId);
}

void ReplyReadOut::onMessagesChanged(const QString& sessionId, const QList<MessagePtr>& changed) {
    if (sessionId.isEmpty() || sessionId != m_shown)
        return;
    if (!m_historyUntil) {
        // The first load of a session already on screen is its history.
        m_historyUntil = newestHeld(sessionId);
        return;
    }
    QList<MessagePtr> replies;
    // The comparison is strict: with a limit of 100, a reply stamped 100 is history and one
    // stamped 120 is new.
    for (const MessagePtr& message : changed) {
        // A reply still without text is left for the change that fills it in.
        if (message && message->kind == Message::Kind::AgentText && message->createdAt > *m_historyUntil &&
            !m_handled.contains(message->id) && !message->text.trimmed().isEmpty())
            replies << message;
    }
    std::stable_sort(replies.begin(), replies.end(),
                     [](const MessagePtr& a, const MessagePtr& b) { return a->createdAt < b->createdAt; });
    for (const MessagePtr& reply : replies) {
        // Marked before the callback runs, so a reply it declines is not offered again while this
        // session stays shown.
        m_handled.insert(reply->id);
        // m_handled is emptied on a session switch but m_lastRead is not, so the last reply read
        // stays skipped after coming back.
        if (m_lastRead.value(sessionId) == reply->id)
            continue;
        if (m_read && m_read(reply->text, reply->id, sessionId))
            m_lastRead.insert(sessionId, reply->id);
    }
}

} // namespace tandry::voice
