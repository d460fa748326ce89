/*
 * Cuts a message into text, mention and link spans in one pass from left to right. At each
 * position a mention is tried first, then a link; a character that starts neither is collected as
 * plain text. The collected text becomes a span when a mention or link begins and once more at the
 * end. The spans' texts joined in order give the input back, while a link's href may differ from
 * its text.
 */
#include "rooms/models/content_spans.h"

#include <algorithm>

namespace tandry::rooms {

namespace {

bool continuesName(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-';
}

// The length of the name mentioned at `at` (the "@"), or 0.
qsizetype mentionAt(const QString& text, qsizetype at, const QStringList& longestFirst, QString* matched) {
    if (text.at(at) != u'@' || (at > 0 && !text.at(at - 1).isSpace()))
        return 0;
    for (const QString& name : longestFirst) {
        const qsizetype end = at + 1 + name.size();
        if (name.isEmpty() || end > text.size())
            continue;
        if (QStringView(text).mid(at + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A longer word rules out this name only; the shorter names after it are still tried.
        if (end < text.size() && continuesName(text.at(end)))
            continue;
        *matched = name;
        return 1 + name.size();
    }
    return 0;
}

bool startsLink(const QString& text, qsizetype at) {
    const QStringView rest = QStringView(text).mid(at);
    if (rest.startsWith(u"http://", Qt::CaseInsensitive) || rest.startsWith(u"https://", Qt::CaseInsensitive))
        return true;
    // "www." inside a word ("awww.") is not an address.
    return rest.startsWith(u"www.", Qt::CaseInsensitive) && (at == 0 || !text.at(at - 1).isLetterOrNumber());
}

// The length of the link at `at` without its trailing punctuation; 0 when nothing is left past the scheme.
qsizetype linkAt(const QString& text, qsizetype at) {
    qsizetype end = at;
    while (end < text.size() && !text.at(end).isSpace() && text.at(end) != u'<' && text.at(end) != u'>')
        ++end;
    static const QString trailing = QStringLiteral(")].,;:!?'\"");
    // Goes on while the last character is in the list, so an address followed by ")." loses both.
    while (end > at && trailing.contains(text.at(end - 1)))
        --end;
    const QStringView link = QStringView(text).mid(at, end - at);
    const qsizetype scheme = link.indexOf(u"//");
    const qsizetype bodyStart = link.startsWith(u"www.", Qt::CaseInsensitive) ? 4 : scheme + 2;
    return link.size() > bodyStart ? end - at : 0;
}

QString hrefOf(const QString& link) {
    return link.startsWith(u"www.", Qt::CaseInsensitive) ? QStringLiteral("https://") + link : link;
}

} // namespace

QList<ContentSpan> splitContent(const QString& text, const QStringList& names, const QString& selfName) {
    QStringList longestFirst = names;
    if (!selfName.isEmpty())
        longestFirst.append(selfName);
    // Longest first, so with both "Ann" and "Ann Lee" known, "@Ann Lee" becomes one mention of 8
    // characters instead of "@Ann" with text after it.
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });

    QList<ContentSpan> spans;
    QString plain;
    const auto flush = [&] {
        if (!plain.isEmpty())
            spans.append({ContentSpan::Text, plain, {}, false});
        plain.clear();
    };
    qsizetype i = 0;
    while (i < text.size()) {
        QString name;
        if (const qsizetype length = mentionAt(text, i, longestFirst, &name)) {
            flush();
            // When `names` holds the user's own name too, ignoring case, the mention is taken as
            // the other participant's and not marked as the user's.
            const bool self = !selfName.isEmpty() && name.compare(selfName, Qt::CaseInsensitive) == 0 &&
                              !names.contains(name, Qt::CaseInsensitive);
            spans.append({ContentSpan::Mention, text.mid(i, length), {}, self});
            i += length;
            continue;
        }
        if (startsLink(text, i)) {
            if (const qsizetype length = linkAt(text, i)) {
                flush();
                const QString link = text.mid(i, length);
                spans.append({ContentSpan::Link, link, hrefOf(link), false});
                i += length;
                continue;
            }
        }
        plain.append(text.at(i));
        ++i;
    }
    flush();
    return spans;
}

QStringList contentLinks(const QString& text, int limit) {
    QStringList links;
    // Without names no mention is found, so only text and links come back.
    for (const ContentSpan& span : splitContent(text, {}, {})) {
        if (links.size() >= limit)
            break;
        if (span.kind == ContentSpan::Link && !links.contains(span.href))
            links.append(span.href);
    }
    return links;
}

} // namespace tandry::rooms
