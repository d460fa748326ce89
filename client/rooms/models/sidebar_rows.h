#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tandry {

class RoomsStorage;

namespace rooms {

struct SidebarRow {
    QString kind; // "channel" or "agent"
    QString id;
    QString threadId;
    QString name;
    QString color;     // agents
    QString avatarUrl; // agents
    bool pinned = false;
    double sortIndex = 0;
    bool active = false;
    bool busy = false;
    int unread = 0;
    bool mention = false;
    QString preview; // with the author prefix; empty when the thread has nothing to show
    QString detail;  // shown when there is no preview: member count, or kind and machine
    qint64 time = 0;
};

// "OpenClaw", "Pi" or "Claude Code".
QString agentKindLabel(const QJsonObject& agent);
// What a row says of a message: its text without "[[...]]" markers, white space collapsed, else what it
// carries ("📷 Photo", "🎬 Video", "📎 File"); empty when nothing.
QString messagePreview(const QJsonObject& message);
// The unread badge: the count, "9+" above nine.
QString unreadBadge(int count);

// The height of a pinned row in the reorder list.
inline constexpr double kPinnedRowHeight = 52;
// The place a dragged pinned row takes: its start position plus the drag distance, in whole rows (rounded),
// kept inside a list of `count` rows.
int pinnedDragSlot(int startIndex, double dragDistance, int count);
// `ids` with the one at `from` moved to `to` (the rows between move up or down by one).
QStringList movedTo(QStringList ids, int from, int to);

// The rows of the channel or agent section, in their order: pinned rows by their index, then busy, then
// unread, then the most recently active.
QList<SidebarRow> sidebarRows(const RoomsStorage& storage, bool channels, const QString& activeThreadId);

} // namespace rooms
} // namespace tandry
