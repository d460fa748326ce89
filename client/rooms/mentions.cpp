/*
 * Finds the agents a text addresses. parseMentions() has blankCode() overwrite code with blanks,
 * then searches that copy for each agent's name and takes at most one hit per agent. The hits are
 * put in text order before their agents go into the result. The copy is as long as the input, so a
 * position found in it also holds for the original.
 */
#include "rooms/mentions.h"

#include <algorithm>

namespace tandry::rooms {

namespace {

void blank(QString& text, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i)
        text[i] = u' ';
}

} // namespace

QString blankCode(const QString& input) {
    QString text = input;
    // Fenced blocks first: from a run of three backticks or tildes to the next identical run.
    for (qsizetype i = 0; i + 2 < text.size();) {
        const QChar c = text[i];
        if ((c == u'`' || c == u'~') && text[i + 1] == c && text[i + 2] == c) {
            const QString fence(3, c);
            const qsizetype close = text.indexOf(fence, i + 3);
            // An unclosed fence ends this pass and blanks nothing itself; the inline pass below
            // still runs over what follows it.
            if (close < 0)
                break;
            blank(text, i, close + 3);
            i = close + 3;
        } else {
            ++i;
        }
    }
    // Then inline spans between single backticks on one line.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'`')
            continue;
        // The search stops at a line break, so a lone backtick blanks nothing. In "a `@Bob` @Ann"
        // places 2 to 7 become blanks and the second "@" stays at 9.
        qsizetype j = i + 1;
        while (j < text.size() && text[j] != u'`' && text[j] != u'\n')
            ++j;
        if (j < text.size() && text[j] == u'`') {
            blank(text, i, j + 1);
            i = j;
        }
    }
    return text;
}

Mentions parseMentions(const QString& text, const QList<QJsonObject>& agents) {
    Mentions result;
    if (!text.contains(u'@') || agents.isEmpty())
        return result;
    const QString plain = blankCode(text);

    QList<QJsonObject> byLength = agents;
    std::stable_sort(byLength.begin(), byLength.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("name").toString().size() > b.value("name").toString().size();
    });

    struct Hit {
        qsizetype position;
        qsizetype length;
        QJsonObject agent;
    };
    QList<Hit> hits;
    for (const QJsonObject& agent : byLength) {
        const QString name = agent.value("name").toString();
        // An empty name would match a bare "@".
        if (name.trimmed().isEmpty())
            continue;
        for (qsizetype at = plain.indexOf(u'@'); at >= 0; at = plain.indexOf(u'@', at + 1)) {
            if (at > 0 && !plain[at - 1].isSpace())
                continue;
            const qsizetype end = at + 1 + name.size();
            if (end > plain.size() ||
                QStringView(plain).mid(at + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // "@Ann, hi" counts for Ann; "@Anna" does not, and the search goes on at the next "@".
            if (end < plain.size()) {
                const QChar next = plain[end];
                if (next.isLetterOrNumber() || next == u'_' || next == u'.' || next == u'-')
                    continue;
            }
            hits.append({at, name.size(), agent});
            break;
        }
    }
    // The sort is stable, so agents that share a name stay in the order of the list given.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.position != b.position ? a.position < b.position : a.length > b.length;
    });
    for (const Hit& hit : hits)
        result.targets.append(hit.agent);
    result.hasMention = !result.targets.isEmpty();
    return result;
}

} // namespace tandry::rooms
