/*
 * Merges this device's copy of a Rooms document with the account's copy into one.
 * mergeRoomsDocument picks the rule by key: agents, channels and watchers merge as lists of
 * records, threads merge down to single messages, and memory merges entry by entry. Times inside
 * the records decide most conflicts, and deletions travel as lists of ids, since a record that is
 * merely absent from one side is kept. The functions work on values and touch no store, so saving
 * the result is up to the caller.
 */
#include "rooms/rooms_merge.h"

#include "rooms/rooms_ids.h"
#include "rooms/rooms_storage.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace tandry::rooms {
namespace {

// Records with exactly these names are treated as one per name when merging, even when their ids
// differ.
const QStringList kDefaultAgentNames{"Claude", "Coder", "Reviewer", "Pi"};
const QStringList kDefaultChannelNames{"general", "dev"};

// A missing or non-numeric field reads as 0, so a record without a time counts as the oldest in
// comparisons.
double number(const QJsonObject& record, const char* field) {
    const QJsonValue value = record.value(QLatin1String(field));
    return value.isDouble() ? value.toDouble() : 0;
}

// Empty for a missing id or one that is not a string; mergeById and mergeThreads drop such
// records.
QString idOf(const QJsonValue& record) {
    const QJsonValue id = record.toObject().value(QLatin1String("id"));
    return id.isString() ? id.toString() : QString();
}

QStringList stringList(const QJsonValue& value) {
    QStringList out;
    for (const QJsonValue& item : value.toArray())
        if (item.isString())
            out.append(item.toString());
    return out;
}

// Gives an empty list when the value is not an array, and passes over items that are not objects,
// so a malformed document merges as an empty one.
QList<QJsonObject> objects(const QJsonValue& list) {
    QList<QJsonObject> out;
    for (const QJsonValue& item : list.toArray())
        if (item.isObject())
            out.append(item.toObject());
    return out;
}

// S's records in S's order, then L's that S lacks; on both sides the later `updatedAt` wins (L on a tie).
QList<QJsonObject> mergeById(const QList<QJsonObject>& local, const QList<QJsonObject>& server) {
    // If an id occurs twice on one side, its first record counts, here and in the loops below.
    QHash<QString, QJsonObject> localById;
    for (const QJsonObject& record : local)
        if (!idOf(record).isEmpty() && !localById.contains(idOf(record)))
            localById.insert(idOf(record), record);
    QList<QJsonObject> out;
    QSet<QString> seen;
    for (const QJsonObject& record : server) {
        const QString id = idOf(record);
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        const auto mine = localById.constFind(id);
        if (mine != localById.cend() && number(*mine, "updatedAt") >= number(record, "updatedAt"))
            out.append(*mine);
        else
            out.append(record);
    }
    for (const QJsonObject& record : local) {
        const QString id = idOf(record);
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        out.append(record);
    }
    return out;
}

// One record per default name: one with an avatar beats one without, then the older; the survivor takes the
// place of the first record of that name.
QList<QJsonObject> oneOfEachDefault(const QList<QJsonObject>& records, const QStringList& defaults) {
    // `first` fixes where the survivor will stand, and `best` which record it is; both hold
    // indexes into `records`.
    QHash<QString, int> best; // name -> index of the survivor so far
    QHash<QString, int> first;
    for (int i = 0; i < records.size(); ++i) {
        const QString name = records[i].value("name").toString();
        if (!defaults.contains(name))
            continue;
        if (!first.contains(name)) {
            first.insert(name, i);
            best.insert(name, i);
            continue;
        }
        const QJsonObject& current = records[best.value(name)];
        const bool currentAvatar = !current.value("avatarUrl").toString().isEmpty();
        const bool avatar = !records[i].value("avatarUrl").toString().isEmpty();
        // Age is compared only when both or neither have an avatar. With equal creation times the
        // record met first stays.
        if (avatar != currentAvatar) {
            if (avatar)
                best.insert(name, i);
        } else if (number(records[i], "createdAt") < number(current, "createdAt")) {
            best.insert(name, i);
        }
    }
    // Two "general" records at 0 and 2, of which only the second has an avatar, come out as one:
    // record 2 at place 0, followed by record 1. Records with other names pass through unchanged.
    QList<QJsonObject> out;
    for (int i = 0; i < records.size(); ++i) {
        const QString name = records[i].value("name").toString();
        if (!first.contains(name))
            out.append(records[i]);
        else if (first.value(name) == i)
            out.append(records[best.value(name)]);
    }
    return out;
}

// A watcher run writes its result without raising `updatedAt` (an edit made elsewhere meanwhile wins the
// record), so the result fields travel on their own time: the copy whose result is newer gives them.
void keepLatestRunResults(QList<QJsonObject>& merged, const QList<QJsonObject>& local,
                          const QList<QJsonObject>& server) {
    // Keeps, per id, the copy with the latest result. The local side goes first and only a
    // strictly later time replaces it, so a tie stays local.
    QHash<QString, QJsonObject> newest;
    for (const QList<QJsonObject>* side : {&local, &server})
        for (const QJsonObject& record : *side) {
            const auto found = newest.constFind(idOf(record));
            if (found == newest.cend() || number(record, "lastResultAt") > number(*found, "lastResultAt"))
                newest.insert(idOf(record), record);
        }
    for (QJsonObject& record : merged) {
        const QJsonObject& source = newest.value(idOf(record));
        // For example, a local edit with updatedAt 20 and lastResultAt 5 wins over a server copy
        // with 10 and 9. The record stays the local one, but its result fields come from the
        // server.
        if (number(source, "lastResultAt") <= number(record, "lastResultAt"))
            continue;
        for (const char* field : {"lastResultAt", "lastError", "lastReplyHash"})
            if (source.contains(QLatin1String(field)))
                record.insert(QLatin1String(field), source.value(QLatin1String(field)));
    }
}

// The order of steps matters: local duplicates of defaults go first, then the merge by id, then
// deletions, then the reduction to one record per default name. The result is built anew from the
// list and the deletions, so other fields of the two documents are not carried over.
QJsonValue mergeRecordDocument(const QJsonObject& local, const QJsonObject& server, const QString& arrayName,
                               const QStringList& defaultNames) {
    QList<QJsonObject> mine = objects(local.value(arrayName));
    const QList<QJsonObject> theirs = objects(server.value(arrayName));
    if (!defaultNames.isEmpty()) {
        // A default record seeded here that the account already has under another id gives way to it.
        QSet<QString> serverIds, serverNames;
        for (const QJsonObject& record : theirs) {
            serverIds.insert(idOf(record));
            serverNames.insert(record.value("name").toString());
        }
        // Matching by id would keep both. A local "Coder" with id a1 goes when the server has a
        // "Coder" with id b2 but no a1; if the server knows a1 as well, oneOfEachDefault decides.
        mine.removeIf([&](const QJsonObject& record) {
            const QString name = record.value("name").toString();
            return defaultNames.contains(name) && !serverIds.contains(idOf(record)) &&
                   serverNames.contains(name);
        });
    }
    // The union of both lists, so a deletion made on either side reaches the other.
    QStringList deleted = stringList(local.value("deleted"));
    for (const QString& id : stringList(server.value("deleted")))
        if (!deleted.contains(id))
            deleted.append(id);
    const QSet<QString> gone(deleted.cbegin(), deleted.cend());
    QList<QJsonObject> merged = mergeById(mine, theirs);
    // A deletion beats even a later edit. It comes before oneOfEachDefault so that a deleted
    // record cannot be picked as survivor and take a living one with it.
    merged.removeIf([&](const QJsonObject& record) { return gone.contains(idOf(record)); });
    if (!defaultNames.isEmpty())
        merged = oneOfEachDefault(merged, defaultNames);
    if (arrayName == u"watchers")
        keepLatestRunResults(merged, mine, theirs);
    QJsonArray list;
    for (const QJsonObject& record : merged)
        list.append(record);
    return QJsonObject{{arrayName, list}, {"deleted", QJsonArray::fromStringList(deleted)}};
}

// Undefined stands for "no answer here", which differs from an ask that is present but null.
QJsonValue answeredAsk(const QJsonValue& ask) {
    return ask.isObject() && ask.toObject().contains("answered") && !ask.toObject().value("answered").isNull()
               ? ask
               : QJsonValue(QJsonValue::Undefined);
}

// The user's latest decision on each reaction: {emoji: {at, on}} of both copies, the later edit winning.
QJsonObject mergeReactionEdits(const QJsonObject& a, const QJsonObject& b) {
    QJsonObject out = a;
    for (auto it = b.constBegin(); it != b.constEnd(); ++it) {
        const QJsonObject theirs = it.value().toObject();
        const QJsonObject mine = out.value(it.key()).toObject();
        // At equal times "on" wins, so the outcome does not depend on which copy comes first: on
        // at 7 and off at 7 give on.
        if (!out.contains(it.key()) || number(theirs, "at") > number(mine, "at") ||
            (number(theirs, "at") == number(mine, "at") && theirs.value("on").toBool()))
            out.insert(it.key(), theirs);
    }
    return out;
}

// Combines two copies of one message. `earlier` and `later` are the order in which messageUnion
// meets them, local before server, and not their age.
QJsonObject mergeMessageCopies(const QJsonObject& earlier, const QJsonObject& later) {
    // The copy with the longer content is the base for all fields not settled below; at equal
    // length it is the second. With 120 characters here and 80 on the server, the local copy is
    // the base.
    const bool laterWins =
        later.value("content").toString().size() >= earlier.value("content").toString().size();
    QJsonObject out = laterWins ? later : earlier;
    // Reactions: all of both copies, then each emoji the user (or an agent) last touched as that edit says.
    QStringList reactions = stringList(earlier.value("reactions"));
    for (const QString& emoji : stringList(later.value("reactions")))
        if (!reactions.contains(emoji))
            reactions.append(emoji);
    const QJsonObject edits = mergeReactionEdits(earlier.value("reactionEdits").toObject(),
                                                 later.value("reactionEdits").toObject());
    // Applied after the union, which by itself would bring back a reaction removed on one device:
    // an emoji in both lists whose latest edit is off is taken out here.
    for (auto it = edits.constBegin(); it != edits.constEnd(); ++it) {
        const bool on = it.value().toObject().value("on").toBool();
        if (!on)
            reactions.removeAll(it.key());
        else if (!reactions.contains(it.key()))
            reactions.append(it.key());
    }
    // The base copy may still carry its own list, so an empty result has to remove the field and
    // not just skip writing it.
    if (reactions.isEmpty())
        out.remove("reactions");
    else
        out.insert("reactions", QJsonArray::fromStringList(reactions));
    if (edits.isEmpty())
        out.remove("reactionEdits");
    else
        out.insert("reactionEdits", edits);
    // The pin: the copy whose pin was changed last says (a copy never pinned or unpinned counts as oldest).
    const double earlierPin = number(earlier, "pinnedAt");
    const double laterPin = number(later, "pinnedAt");
    // Equal times, including two copies without one, leave the pin as the base copy has it.
    if (earlierPin != laterPin) {
        const QJsonObject& decided = earlierPin > laterPin ? earlier : later;
        out.insert("pinned", decided.value("pinned").toBool());
        out.insert("pinnedAt", std::max(earlierPin, laterPin));
    }
    // An answered ask wins over an open one, whichever copy holds it, so a question answered on
    // one device is not asked again on the other. If both are answered, the first copy's answer
    // stays.
    QJsonValue ask = answeredAsk(earlier.value("ask"));
    if (ask.isUndefined())
        ask = answeredAsk(later.value("ask"));
    if (ask.isUndefined())
        ask = earlier.contains("ask") ? earlier.value("ask") : later.value("ask");
    if (ask.isUndefined())
        out.remove("ask");
    else
        out.insert("ask", ask);
    return out;
}

// Puts both sides into one list without duplicates. `at` maps a message key to its place in the
// list, so a second copy is merged into the first where it stands.
QList<QJsonObject> messageUnion(const QList<QJsonObject>& local, const QList<QJsonObject>& server) {
    QList<QJsonObject> out;
    QHash<QString, int> at;
    for (const QList<QJsonObject>* side : {&local, &server}) {
        for (const QJsonObject& message : *side) {
            const QString key = messageKey(message);
            const auto found = at.constFind(key);
            if (found == at.cend()) {
                at.insert(key, int(out.size()));
                out.append(message);
            } else {
                out[*found] = mergeMessageCopies(out[*found], message);
            }
        }
    }
    // Sorted by the time in the id. The stable sort keeps messages of the same millisecond in the
    // order they were met, local first; ids without a time count as 0 and go to the front.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return messageTime(idOf(a)) < messageTime(idOf(b));
    });
    return out;
}

// Takes the thread with the later updatedAt as the base, the local one on a tie, and then
// overwrites the fields that must combine both sides: messages, times, title and deletion marks.
QJsonObject mergeThread(const QJsonObject& local, const QJsonObject& server) {
    const bool localBase = number(local, "updatedAt") >= number(server, "updatedAt");
    QJsonObject out = localBase ? local : server;
    // The later clearing applies to both copies, so messages the other device still holds from
    // before it do not return. A message at exactly that time stays, while one without a time in
    // its id is removed.
    const double clearedAt = std::max(number(local, "clearedAt"), number(server, "clearedAt"));
    QList<QJsonObject> messages =
        messageUnion(objects(local.value("messages")), objects(server.value("messages")));
    if (clearedAt > 0)
        messages.removeIf([&](const QJsonObject& m) { return double(messageTime(idOf(m))) < clearedAt; });
    // A message deleted on either device is gone on both.
    const QStringList deleted = mergeDeletionMarks(stringList(local.value(kDeletedMessagesField)),
                                                   stringList(server.value(kDeletedMessagesField)));
    if (!deleted.isEmpty()) {
        const QSet<QString> gone(deleted.cbegin(), deleted.cend());
        // A mark may be a message id or a reply id. Checking both catches copies of one reply that
        // carry different ids.
        messages.removeIf([&](const QJsonObject& m) {
            return gone.contains(idOf(m)) || gone.contains(m.value("replyId").toString());
        });
    }
    QJsonArray list;
    for (const QJsonObject& message : messages)
        list.append(message);
    out.insert("messages", list);
    out.insert("updatedAt", std::max(number(local, "updatedAt"), number(server, "updatedAt")));
    const double localCreated = number(local, "createdAt");
    const double serverCreated = number(server, "createdAt");
    // The earlier creation time wins. A copy without one makes the minimum 0, and then the value
    // of the base copy is used.
    double created = std::min(localCreated, serverCreated);
    if (created == 0)
        created = number(out, "createdAt");
    out.insert("createdAt", created);
    QJsonValue title = QJsonValue::Null;
    const QJsonObject base = out;
    // The base comes first, but an empty title there does not hide one that the other copy has.
    // With no title on either side the field becomes null.
    for (const QJsonObject* candidate : {&base, &local, &server}) {
        const QString text = candidate->value("title").toString();
        if (!text.isEmpty()) {
            title = text;
            break;
        }
    }
    out.insert("title", title);
    if (clearedAt > 0)
        out.insert("clearedAt", clearedAt);
    else
        out.remove("clearedAt");
    if (deleted.isEmpty())
        out.remove(kDeletedMessagesField);
    else
        out.insert(kDeletedMessagesField, QJsonArray::fromStringList(deleted));
    return out;
}

// Keeps threads found on either side and merges those found on both. Threads come out in server
// order followed by local-only ones, while threadOrder is worked out separately.
QJsonValue mergeThreads(const QJsonObject& local, const QJsonObject& server) {
    const QList<QJsonObject> mine = objects(local.value("threads"));
    QHash<QString, QJsonObject> localById;
    for (const QJsonObject& thread : mine)
        if (!idOf(thread).isEmpty() && !localById.contains(idOf(thread)))
            localById.insert(idOf(thread), thread);
    QList<QJsonObject> merged;
    QSet<QString> ids;
    for (const QJsonObject& thread : objects(server.value("threads"))) {
        const QString id = idOf(thread);
        if (id.isEmpty() || ids.contains(id))
            continue;
        ids.insert(id);
        const auto found = localById.constFind(id);
        merged.append(found == localById.cend() ? thread : mergeThread(*found, thread));
    }
    for (const QJsonObject& thread : mine) {
        const QString id = idOf(thread);
        if (id.isEmpty() || ids.contains(id))
            continue;
        ids.insert(id);
        merged.append(thread);
    }
    // The local order leads, the server's adds what is new, and ids without a thread are dropped:
    // [b, a] here and [a, c, b] there give [b, a, c].
    QStringList order;
    for (const QString& id : stringList(local.value("threadOrder")) + stringList(server.value("threadOrder")))
        if (ids.contains(id) && !order.contains(id))
            order.append(id);
    QJsonArray list;
    for (const QJsonObject& thread : merged) {
        list.append(thread);
        // Threads that neither order lists go to the end, so each merged thread has a place.
        if (!order.contains(idOf(thread)))
            order.append(idOf(thread));
    }
    return QJsonObject{{"threads", list}, {"threadOrder", QJsonArray::fromStringList(order)}};
}

// A value that is not a string reads as empty and is passed over.
QJsonValue firstNonEmpty(const QJsonValue& a, const QJsonValue& b, const QJsonValue& fallback) {
    if (!a.toString().isEmpty())
        return a.toString();
    if (!b.toString().isEmpty())
        return b.toString();
    return fallback;
}

// Each key is decided on its own by updatedAt. On a tie the server's entry wins, unlike in
// mergeById, where the local record does.
QJsonValue mergeMemory(const QJsonObject& local, const QJsonObject& server) {
    QJsonObject out = local;
    for (auto it = server.constBegin(); it != server.constEnd(); ++it) {
        if (!out.contains(it.key()) ||
            number(it.value().toObject(), "updatedAt") >= number(out.value(it.key()).toObject(), "updatedAt"))
            out.insert(it.key(), it.value());
    }
    return out;
}

} // namespace

const QList<SyncedDocument>& syncedDocuments() {
    // Pairs the local storage key with the name of the synced document. A key added here also
    // needs a branch in mergeRoomsDocument, which otherwise returns the local copy unmerged.
    static const QList<SyncedDocument> documents{
        {kAgentsKey, "rooms.agents"},   {kChannelsKey, "rooms.channels"}, {kSelfProfileKey, "rooms.profile"},
        {kThreadsKey, "rooms.threads"}, {kWatchersKey, "rooms.watchers"}, {kMemoryKey, "rooms.threadMemory"}};
    return documents;
}

// Appends the server's unknown marks after the local ones. Over the limit, marks are dropped from
// the front: with a limit of 3, [a, b, c] and [b, d] would give [b, c, d].
QStringList mergeDeletionMarks(const QStringList& local, const QStringList& server) {
    QStringList out = local;
    for (const QString& mark : server)
        if (!out.contains(mark))
            out.append(mark);
    if (out.size() > kDeletionMarkLimit)
        out = out.mid(out.size() - kDeletionMarkLimit);
    return out;
}

// Copies of a reply are matched by replyId even if their message ids differ. The prefixes keep a
// message id from matching an equal reply id.
QString messageKey(const QJsonObject& message) {
    const QString replyId = message.value("replyId").toString();
    return replyId.isEmpty() ? QStringLiteral("id:") + idOf(message) : QStringLiteral("reply:") + replyId;
}

std::optional<QJsonValue> mergeRoomsDocument(const QString& localKey, const std::optional<QJsonValue>& local,
                                             const std::optional<QJsonValue>& server) {
    // A side without a document has no say, so the other is returned as it is; with neither, the
    // result is empty too.
    if (!local)
        return server;
    if (!server)
        return local;
    const QJsonObject l = local->toObject();
    const QJsonObject s = server->toObject();
    if (localKey == kAgentsKey)
        return mergeRecordDocument(l, s, "agents", kDefaultAgentNames);
    if (localKey == kChannelsKey)
        return mergeRecordDocument(l, s, "channels", kDefaultChannelNames);
    if (localKey == kWatchersKey)
        return mergeRecordDocument(l, s, "watchers", {});
    if (localKey == kThreadsKey)
        return mergeThreads(l, s);
    // The profile has no times to compare, so each field takes the local value if it is not empty,
    // then the server's, then the fallback.
    if (localKey == kSelfProfileKey)
        return QJsonObject{
            {"name", firstNonEmpty(l.value("name"), s.value("name"), "You")},
            {"avatarUrl", firstNonEmpty(l.value("avatarUrl"), s.value("avatarUrl"), QJsonValue::Null)}};
    if (localKey == kMemoryKey)
        return mergeMemory(l, s);
    return local;
}

} // namespace tandry::rooms
