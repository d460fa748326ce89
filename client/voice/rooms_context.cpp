/*
 * Builds the plain-text briefing that tells the voice agent what is going on in Rooms. Threads are
 * ordered newest first with the focused one moved to the front, and that order decides which get
 * room in the text. The result is the latest message, then the agents that can be mentioned, then
 * one block of recent lines per thread. Everything is computed from the snapshot passed in, so
 * storage is read only when the snapshot is taken.
 */
#include "voice/rooms_context.h"

#include "rooms/audit_log.h"
#include "rooms/rooms_storage.h"

#include <QJsonArray>

#include <algorithm>
#include <optional>

namespace tandry::voice {

using rooms::oneLine;

namespace {

const QString kBreak2 = QStringLiteral("\n\n");

// A linear search where the first match wins; channels and agents both link to their conversation
// through `threadId`.
std::optional<QJsonObject> byThread(const QList<QJsonObject>& records, const QString& threadId) {
    for (const QJsonObject& record : records) {
        if (record.value("threadId").toString() == threadId)
            return record;
    }
    return std::nullopt;
}

// Channels are tried before agents, and a thread that belongs to neither is called "chat".
QString labelOf(const RoomsSnapshot& rooms, const QString& threadId) {
    if (const auto channel = byThread(rooms.channels, threadId))
        return u'#' + channel->value("name").toString();
    if (const auto agent = byThread(rooms.agents, threadId))
        return agent->value("name").toString() + QStringLiteral(" (direct message)");
    return QStringLiteral("chat");
}

// Messages the agent should see: not system lines and with content.
QList<QJsonObject> spoken(const QJsonObject& thread) {
    QList<QJsonObject> kept;
    for (const QJsonValue& value : thread.value("messages").toArray()) {
        const QJsonObject message = value.toObject();
        if (message.value("system").toBool() || message.value("content").toString().isEmpty())
            continue;
        kept << message;
    }
    return kept;
}

QString author(const QJsonObject& message) {
    const QString name = message.value("authorName").toString();
    // A message without an author name is attributed to the user.
    return name.isEmpty() ? QStringLiteral("You") : name;
}

} // namespace

RoomsSnapshot roomsSnapshot(const RoomsStorage& storage) {
    return {storage.activeThreads(false), storage.channels(), storage.agents()};
}

QString buildRoomsContext(const RoomsSnapshot& rooms, const QString& focusThreadId, int maxChars) {
    QList<QJsonObject> threads;
    for (const QJsonObject& thread : rooms.threads) {
        if (!thread.value("archived").toBool())
            threads << thread;
    }
    // Descending by update time; a thread without `updatedAt` counts as 0 and sinks to the end,
    // and ties keep the snapshot's order.
    std::stable_sort(threads.begin(), threads.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("updatedAt").toDouble() > b.value("updatedAt").toDouble();
    });
    if (!focusThreadId.isEmpty()) {
        const auto focused = std::find_if(threads.begin(), threads.end(), [&](const QJsonObject& thread) {
            return thread.value("id").toString() == focusThreadId;
        });
        if (focused != threads.end() && focused != threads.begin()) {
            // Copied before the erase, which invalidates the iterator.
            const QJsonObject moved = *focused;
            threads.erase(focused);
            threads.prepend(moved);
        }
    }

    QString focusLine;
    if (!focusThreadId.isEmpty()) {
        // Agents are listed for a focused channel only, in the order of its `agentIds`. Ids with
        // no matching agent are dropped, and with no names left the line is omitted.
        if (const auto channel = byThread(rooms.channels, focusThreadId)) {
            QStringList names;
            for (const QJsonValue& id : channel->value("agentIds").toArray()) {
                for (const QJsonObject& agent : rooms.agents) {
                    if (agent.value("id").toString() == id.toString()) {
                        names << agent.value("name").toString();
                        break;
                    }
                }
            }
            if (!names.isEmpty())
                focusLine = QStringLiteral("Agents you can @mention in the open channel #") +
                            channel->value("name").toString() + QStringLiteral(": ") +
                            names.join(QStringLiteral(", ")) + u'.' + kBreak2;
        }
    }

    QString latest;
    const QJsonObject* latestThread = nullptr;
    // With a focus id, only that thread may supply the latest message, even if another is newer or
    // the focused one has nothing to show. The pointer refers into `threads`, so the list must not
    // change until it has been used.
    for (const QJsonObject& thread : threads) {
        if (focusThreadId.isEmpty() || thread.value("id").toString() == focusThreadId) {
            latestThread = &thread;
            break;
        }
    }
    if (latestThread) {
        const QList<QJsonObject> messages = spoken(*latestThread);
        if (!messages.isEmpty()) {
            const QString label = labelOf(rooms, latestThread->value("id").toString());
            latest = QStringLiteral("MOST RECENT MESSAGE (the latest message in ") + label +
                     QStringLiteral(" — treat THIS as the current/last message):\n") +
                     author(messages.last()) + QStringLiteral(": ") +
                     oneLine(messages.last().value("content").toString(), 400) + kBreak2;
        }
    }

    QStringList blocks;
    qsizetype used = 0;
    for (qsizetype i = 0; i < threads.size(); ++i) {
        const bool first = i == 0;
        QList<QJsonObject> messages = spoken(threads[i]);
        if (messages.isEmpty())
            continue;
        // The front thread gets more room: 12 messages of up to 280 characters against 6 of up to
        // 160. With 20 messages in it, mid(8) keeps the last 12.
        const int count = first ? 12 : 6;
        if (messages.size() > count)
            messages = messages.mid(messages.size() - count);
        QStringList lines;
        for (const QJsonObject& message : messages)
            lines << author(message) + QStringLiteral(": ") +
                         oneLine(message.value("content").toString(), first ? 280 : 160);
        const QString block = QStringLiteral("### ") + labelOf(rooms, threads[i].value("id").toString()) +
                              (first ? QStringLiteral(" (currently open)") : QString()) + u'\n' +
                              lines.join(u'\n');
        // A block that does not fit is skipped rather than ending the loop, so a shorter, older
        // one may still get in. At a limit of 8000 with 7500 used, a block of 600 is passed over
        // and a following one of 400 brings the total to 7900. The limit counts block text; the
        // leading lines and the blank lines between blocks come on top.
        if (used + block.size() > maxChars)
            continue;
        used += block.size();
        blocks << block;
    }
    if (blocks.isEmpty())
        return latest + focusLine + QStringLiteral("No conversations in Rooms yet.");
    return latest + focusLine + blocks.join(kBreak2);
}

} // namespace tandry::voice
