/*
 * Gives each agent's name a closeness score for the typed text, leaves out those that do not match
 * and sorts the rest. The score only orders agents within the members and within the others.
 */
#include "rooms/models/mention_rank.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace tandry::rooms {

namespace {

// Lower is closer, and nullopt means no match. `typed` must already be lower case, since only the
// name is lowered here. For "Code Review Bot", "code" scores 0 + 1 = 1, "review" 2, "rev" 3 and
// "view" 4.
std::optional<int> score(const QString& name, const QString& typed) {
    if (typed.isEmpty())
        return 6;
    const QString lower = name.toLower();
    if (lower == typed)
        return 0;
    if (lower.startsWith(typed))
        return 1;
    static const QRegularExpression separators(QStringLiteral("[\\s_-]+"));
    const QStringList words = lower.split(separators, Qt::SkipEmptyParts);
    if (words.contains(typed))
        return 2;
    if (std::any_of(words.begin(), words.end(), [&](const QString& word) { return word.startsWith(typed); }))
        return 3;
    if (lower.contains(typed))
        return 4;
    return std::nullopt;
}

} // namespace

QList<QJsonObject> rankMentions(const QString& typed, const QList<QJsonObject>& agents,
                                const QStringList& memberIds) {
    const QString query = (typed.startsWith(u'@') ? typed.mid(1) : typed).toLower();
    struct Ranked {
        QJsonObject agent;
        bool member;
        int score;
    };
    QList<Ranked> ranked;
    for (const QJsonObject& agent : agents)
        if (const auto s = score(agent.value("name").toString(), query))
            ranked.append({agent, memberIds.contains(agent.value("id").toString()), *s});
    // A member scoring 4 still comes before a non-member scoring 0. The stable sort is what keeps
    // equal agents in the given order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.member != b.member)
            return a.member;
        return a.score < b.score;
    });
    QList<QJsonObject> out;
    for (const Ranked& r : ranked)
        out.append(r.agent);
    return out;
}

} // namespace tandry::rooms
