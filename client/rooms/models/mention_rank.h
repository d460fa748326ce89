#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace tandry::rooms {

// The agents offered while the user types an @mention: those whose name matches `typed` (a leading "@"
// dropped, ignoring case), members of `memberIds` first, then the closer matches (equal, name starts with
// it, a word equals it, a word starts with it, the name contains it), then in the given order. All of them
// when nothing is typed.
QList<QJsonObject> rankMentions(const QString& typed, const QList<QJsonObject>& agents,
                                const QStringList& memberIds);

} // namespace tandry::rooms
