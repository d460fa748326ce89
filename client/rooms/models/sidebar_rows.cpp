/*
 * Builds the sidebar's channel and agent rows from the storage, with the small text and drag
 * helpers that go with them. sidebarRows() makes one row per record, lets fillThread() add time,
 * preview and unread state from the record's thread, and sorts at the end, because the order
 * depends on those values. The functions keep no state between calls beyond their compiled
 * patterns, so the result follows from the storage and the arguments.
 */
#include "rooms/models/sidebar_rows.h"

#include "rooms/rooms_storage.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tandry::rooms {

// The gateway is tested first, so an agent with both the "openclaw" gateway and the "pi" engine is
// labelled OpenClaw. Missing or other values fall through to the last label.
QString agentKindLabel(const QJsonObject& agent) {
    if (agent.value("gatewayType").toString() == u"openclaw")
        return QStringLiteral("OpenClaw");
    if (agent.value("engine").toString() == u"pi")
        return QStringLiteral("Pi");
    return QStringLiteral("Claude Code");
}

// Markers go before blanks are collapsed, so the gap one leaves closes up: "Hi [[x]] there" gives
// "Hi there". The match is the shortest one and may span lines; a "[[" that is never closed stays
// in the text. Attachments count only when no text is left, images before videos before files.
QString messagePreview(const QJsonObject& message) {
    static const QRegularExpression marker(QStringLiteral("\\[\\[[\\s\\S]*?\\]\\]"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QString text =
        message.value("content").toString().remove(marker).replace(space, QStringLiteral(" ")).trimmed();
    if (!text.isEmpty())
        return text;
    if (!message.value("imageUris").toArray().isEmpty())
        return QStringLiteral("📷 Photo");
    if (!message.value("videoUris").toArray().isEmpty())
        return QStringLiteral("🎬 Video");
    if (!message.value("fileAttachments").toArray().isEmpty())
        return QStringLiteral("📎 File");
    return {};
}

// 9 gives "9" and 10 gives "9+". Zero gives "0", not an empty text.
QString unreadBadge(int count) {
    return count > 9 ? QStringLiteral("9+") : QString::number(count);
}

namespace {

// Only whether there are unread messages counts, not how many: rows with 1 and 40 tie here and
// their time decides.
int score(const SidebarRow& row) {
    return row.busy ? 3 : row.unread > 0 ? 2 : 0;
}

void fillThread(const RoomsStorage& storage, SidebarRow& row, const QJsonObject* thread, bool channel,
                const QString& selfName) {
    if (!thread)
        return;
    // A missing or non-numeric "updatedAt" reads as 0, so the time falls back to the thread's
    // creation.
    row.time = qint64(thread->value("updatedAt").toDouble());
    if (row.time == 0)
        row.time = qint64(thread->value("createdAt").toDouble());
    const QJsonArray messages = thread->value("messages").toArray();
    // Walks back from the newest message, past system ones; only the first other message is
    // considered for the preview.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const QJsonObject message = messages.at(i).toObject();
        if (message.value("system").toBool())
            continue;
        const QString text = messagePreview(message);
        if (text.isEmpty())
            break;
        const bool user = message.value("role").toString() == u"user";
        if (channel) {
            const QString author = user ? selfName : message.value("authorName").toString();
            row.preview = author.isEmpty() ? text : author + QStringLiteral(": ") + text;
        } else {
            row.preview = user ? QStringLiteral("You: ") + text : text;
        }
        break;
    }
    // The open thread's unread state is not looked up, so messages the user is looking at do not
    // mark its row.
    if (!row.active) {
        const RoomsStorage::Unread unread = storage.unreadFor(row.threadId);
        row.unread = unread.unread;
        row.mention = unread.mention;
    }
}

} // namespace

QList<SidebarRow> sidebarRows(const RoomsStorage& storage, bool channels, const QString& activeThreadId) {
    const QList<QJsonObject> agents = storage.agents();
    const RoomsStorage::ThreadList list = storage.threadList();
    // The hash points into `list`, which must therefore stay alive and unchanged until the last
    // row is filled.
    QHash<QString, const QJsonObject*> threads;
    for (const QJsonObject& thread : list.threads)
        threads.insert(thread.value("id").toString(), &thread);
    const QString selfName = storage.selfName().isEmpty() ? QStringLiteral("You") : storage.selfName();

    QList<SidebarRow> rows;
    const QList<QJsonObject> records = channels ? storage.channels() : agents;
    for (const QJsonObject& record : records) {
        SidebarRow row;
        row.kind = channels ? QStringLiteral("channel") : QStringLiteral("agent");
        row.id = record.value("id").toString();
        row.threadId = record.value("threadId").toString();
        row.name = record.value("name").toString();
        row.pinned = record.value("pinned").toBool();
        row.sortIndex = record.value("sortIndex").toDouble();
        // Without the test for an empty id, a record with no thread would count as open whenever
        // no thread is.
        row.active = !activeThreadId.isEmpty() && row.threadId == activeThreadId;
        if (channels) {
            int members = 0;
            // Ids of agents that no longer exist add neither to the count nor to the busy state.
            // One thinking member is enough to make the channel busy.
            for (const QJsonValue& id : record.value("agentIds").toArray()) {
                const bool exists = std::any_of(agents.begin(), agents.end(),
                                                [&](const QJsonObject& a) { return a.value("id") == id; });
                if (!exists)
                    continue;
                ++members;
                row.busy = row.busy || storage.isAgentThinking(row.threadId, id.toString());
            }
            row.detail = QString::number(members) + QStringLiteral(" agent") + (members == 1 ? "" : "s");
        } else {
            row.color = record.value("color").toString();
            row.avatarUrl = record.value("avatarUrl").toString();
            row.busy = storage.isAgentThinking(row.threadId, row.id);
            row.detail =
                agentKindLabel(record) + QStringLiteral(" · ") + record.value("machineLabel").toString();
        }
        // A thread id not in the hash gives a null pointer, and fillThread() then leaves the row
        // as it is.
        fillThread(storage, row, threads.value(row.threadId), channels, selfName);
        rows.append(row);
    }
    // Pinned rows come first, in their own order, which activity never disturbs. The others go
    // busy, unread, quiet, and newest first within each group. The sort is stable, so full ties
    // keep the storage's order.
    std::stable_sort(rows.begin(), rows.end(), [](const SidebarRow& a, const SidebarRow& b) {
        if (a.pinned != b.pinned)
            return a.pinned;
        if (a.pinned)
            return a.sortIndex < b.sortIndex;
        if (score(a) != score(b))
            return score(a) > score(b);
        return a.time > b.time;
    });
    return rows;
}

int pinnedDragSlot(int startIndex, double dragDistance, int count) {
    // With no rows the upper bound below would be -1, under the lower one, which std::clamp does
    // not allow.
    if (count <= 0)
        return 0;
    const double top = startIndex * kPinnedRowHeight + dragDistance;
    // Rounds to the nearest slot, then holds it within the list. From row 1 of 3, a drag of 1.6
    // row heights gives 2.6, rounded to 3 and clamped to 2.
    return std::clamp(int(std::lround(top / kPinnedRowHeight)), 0, count - 1);
}

// Works on its own copy of the list. `to` is the index after the move: a, b, c from 0 to 2 gives
// b, c, a. An index out of range returns the order unchanged, since QList::move() needs valid
// ones.
QStringList movedTo(QStringList ids, int from, int to) {
    if (from < 0 || from >= ids.size() || to < 0 || to >= ids.size())
        return ids;
    ids.move(from, to);
    return ids;
}

} // namespace tandry::rooms
