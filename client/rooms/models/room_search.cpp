/*
 * Searches by scanning the store afresh on each call, with no index kept between calls.
 * searchRooms() first puts channels and agents into one list of targets, then walks each target's
 * thread and keeps the messages that contain every word of the query. Sorting comes before the
 * limit, so the cut drops the oldest matches. searchSnippet() and searchAge() turn a match into
 * the short text and age that a result row shows.
 */
#include "rooms/models/room_search.h"

#include "rooms/audit_log.h"
#include "rooms/rooms_ids.h"
#include "rooms/rooms_storage.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace tandry::rooms {

namespace {

// Line breaks and runs of spaces become one space, which keeps a snippet on one line: "a \n b"
// gives "a b".
QString collapsed(const QString& text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(text).replace(space, QStringLiteral(" ")).trimmed();
}

struct Target {
    QString kind, id, name, threadId;
    QJsonObject agent; // agent targets
};

} // namespace

// Lengths and positions refer to the collapsed text, not to the stored content. With a 5-character
// word at position 100 of a 300-character text, the cut runs from about 60 to about 215 and gets
// an ellipsis on both sides.
QString searchSnippet(const QString& content, const QString& word) {
    const QString text = collapsed(content);
    if (text.size() <= 160)
        return text;
    // indexOf() finds an empty word at 0, so -1 is set by hand to send that case to the plain cut
    // from the beginning.
    const qsizetype at = word.isEmpty() ? -1 : text.indexOf(word, 0, Qt::CaseInsensitive);
    // Every cut falls where a character starts, so that an emoji is shown whole or not at all.
    if (at < 0)
        return text.left(characterStart(text, 159)) + QStringLiteral("…");
    const qsizetype start = characterStart(text, at - 40);
    const qsizetype end = characterStart(text, at + word.size() + 110);
    QString snippet = text.mid(start, end - start).trimmed();
    if (start > 0)
        snippet.prepend(QStringLiteral("…"));
    if (end < text.size())
        snippet.append(QStringLiteral("…"));
    return snippet;
}

QString searchAge(qint64 time, qint64 now) {
    // A time later than `now` counts as zero minutes and shows "now". The divisions round down:
    // 119 minutes give "1h" and 47 hours give "1d".
    const qint64 minutes = std::max<qint64>(0, now - time) / 60000;
    if (minutes < 1)
        return QStringLiteral("now");
    if (minutes < 60)
        return QString::number(minutes) + u'm';
    if (minutes < 24 * 60)
        return QString::number(minutes / 60) + u'h';
    return QString::number(minutes / (24 * 60)) + u'd';
}

QList<SearchResult> searchRooms(const RoomsStorage& storage, const QString& query, int limit) {
    const QString q = query.trimmed().toLower();
    if (q.size() < 2)
        return {};
    // The length check above leaves at least one word here, which words.first() relies on further
    // down. It counts inner spaces too, so "a b" passes and searches for two single letters.
    const QStringList words = q.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);

    const QList<QJsonObject> agents = storage.agents();
    // The first agent with exactly this name wins. Without a match the result is an empty object,
    // whose fields then read as empty strings.
    const auto agentNamed = [&](const QString& name) {
        for (const QJsonObject& agent : agents)
            if (agent.value("name").toString() == name)
                return agent;
        return QJsonObject();
    };
    QList<Target> targets;
    for (const QJsonObject& channel : storage.channels())
        targets.append({QStringLiteral("channel"),
                        channel.value("id").toString(),
                        QStringLiteral("#") + channel.value("name").toString(),
                        channel.value("threadId").toString(),
                        {}});
    for (const QJsonObject& agent : agents)
        targets.append({QStringLiteral("agent"), agent.value("id").toString(), agent.value("name").toString(),
                        agent.value("threadId").toString(), agent});

    const QString selfName = storage.selfName().isEmpty() ? QStringLiteral("You") : storage.selfName();
    // The map below holds pointers into this list, so the list must stay alive and unchanged until
    // the last target has been searched.
    const RoomsStorage::ThreadList list = storage.threadList();
    QHash<QString, const QJsonObject*> threads;
    for (const QJsonObject& thread : list.threads)
        threads.insert(thread.value("id").toString(), &thread);

    QList<SearchResult> results;
    for (const Target& target : targets) {
        const QJsonObject* thread = threads.value(target.threadId);
        if (!thread || thread->value("archived").toBool())
            continue;
        for (const QJsonValue& value : thread->value("messages").toArray()) {
            const QJsonObject message = value.toObject();
            const QString content = message.value("content").toString();
            if (message.value("system").toBool() || content.isEmpty())
                continue;
            // Words match anywhere and in any order, also inside longer words: "port dep" finds
            // "deploy report".
            const QString lower = content.toLower();
            if (!std::all_of(words.begin(), words.end(), [&](const QString& w) { return lower.contains(w); }))
                continue;
            SearchResult r;
            r.targetKind = target.kind;
            r.targetId = target.id;
            r.targetName = target.name;
            r.threadId = target.threadId;
            r.messageId = message.value("id").toString();
            const bool user = message.value("role").toString() == u"user";
            const QString authorName = message.value("authorName").toString();
            r.author = user ? selfName : !authorName.isEmpty() ? authorName : target.name;
            // A channel message names its agent only by `authorName`, so the colour and picture
            // fallbacks work only while an agent bears that name. In an agent's own thread the
            // owner is already known.
            const QJsonObject agent = target.kind == u"agent" ? target.agent : agentNamed(authorName);
            if (!user) {
                r.authorColor = message.value("authorColor").toString();
                if (r.authorColor.isEmpty())
                    r.authorColor = agent.value("color").toString();
                r.authorAvatar = message.value("authorAvatar").toString();
                if (r.authorAvatar.isEmpty())
                    r.authorAvatar = agent.value("avatarUrl").toString();
            }
            r.time = messageTime(r.messageId);
            r.snippet = searchSnippet(content, words.first());
            results.append(r);
        }
    }
    // Messages of equal time keep the order in which they were gathered: channels before agents,
    // and thread order within each.
    std::stable_sort(results.begin(), results.end(),
                     [](const SearchResult& a, const SearchResult& b) { return a.time > b.time; });
    if (results.size() > limit)
        results.resize(limit);
    return results;
}

} // namespace tandry::rooms
