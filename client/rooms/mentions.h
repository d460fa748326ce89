#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tandry::rooms {

struct Mentions {
    QList<QJsonObject> targets; // agents in the order of their first mention
    bool hasMention = false;
};

// The agents @mentioned in `text` outside code: "@" + the name (ignoring case) at the start or after white
// space, not followed by a letter, digit, "_", "." or "-". Longer names win ties at the same position.
Mentions parseMentions(const QString& text, const QList<QJsonObject>& agents);

// `text` with fenced code blocks and inline code spans replaced by as many blanks.
QString blankCode(const QString& text);

} // namespace tandry::rooms
