#pragma once

#include <QList>
#include <QString>

namespace tandry {

class RoomsStorage;

namespace rooms {

struct SearchResult {
    QString targetKind; // "channel" or "agent"
    QString targetId;
    QString targetName; // "#" + channel, or the agent's name
    QString threadId;
    QString messageId;
    QString author;
    QString authorColor;  // empty when none
    QString authorAvatar; // empty when none
    qint64 time = 0;
    QString snippet;
};

inline constexpr int kSearchLimit = 60;

// The messages of every live channel and agent thread that hold all the words of `query` (at least two
// characters, ignoring case), newest first.
QList<SearchResult> searchRooms(const RoomsStorage& storage, const QString& query, int limit = kSearchLimit);

// A result's text: short contents whole, long ones cut around the first occurrence of `word`.
QString searchSnippet(const QString& content, const QString& word);

// A result's age: "now" under a minute, else "Nm", "Nh" under a day, "Nd".
QString searchAge(qint64 time, qint64 now);

} // namespace rooms
} // namespace tandry
