#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tandry::rooms {

// A piece of a message's text as the conversation shows it: plain text, an @mention chip or a link.
struct ContentSpan {
    enum Kind { Text, Mention, Link };
    Kind kind = Text;
    QString text;
    QString href;      // links: the address opened ("https://" in front of a "www." address)
    bool self = false; // mentions: of the user
    bool operator==(const ContentSpan&) const = default;
};

// Splits `text` into mentions and links. "@" + one of `names` (ignoring case, longest first) at the start or
// after white space and not followed by a letter, digit, "_", "." or "-" is a mention; `selfName` is also a
// name. "http://", "https://" and "www." addresses run to white space, "<" or ">", closing punctuation
// and quotes at their end staying outside.
QList<ContentSpan> splitContent(const QString& text, const QStringList& names, const QString& selfName);

// The first `limit` different link addresses of `text` (as opened).
QStringList contentLinks(const QString& text, int limit = 2);

} // namespace tandry::rooms
