#pragma once

#include "store/message.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace tandry {
class Storage;
} // namespace tandry

namespace tandry::voice {

// Picks the agent's new replies in the session on screen for automatic read-out, each once. What the session
// held when it came on screen (or what its first load brought) is history and is never picked.
class ReplyReadOut : public QObject {
    Q_OBJECT
public:
    // Reads a reply when the reader's rules allow it; true when it was read.
    using Read = std::function<bool(const QString& text, const QString& messageId, const QString& sessionId)>;

    ReplyReadOut(Storage& storage, Read read, QObject* parent = nullptr);

    // The session whose screen shows, or empty for none.
    void setShownSession(const QString& sessionId);
    QString shownSession() const { return m_shown; }
    // The message last read automatically in the session (kept for the life of the client).
    QString lastRead(const QString& sessionId) const { return m_lastRead.value(sessionId); }

private:
    void onMessagesChanged(const QString& sessionId, const QList<MessagePtr>& changed);
    // The newest time the session holds, or nothing while its messages have not been loaded.
    std::optional<double> newestHeld(const QString& sessionId) const;

    Storage& m_storage;
    Read m_read;
    QString m_shown;
    // Messages at or before this time were on screen (or loaded) when the session came into view.
    std::optional<double> m_historyUntil;
    QSet<QString> m_handled; // new replies of the shown session already considered
    QHash<QString, QString> m_lastRead;
};

} // namespace tandry::voice
