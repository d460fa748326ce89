#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tandry {

// A piece of a compared line: kept, or only in the removed or only in the added line.
struct DiffToken {
    QString value;
    bool added = false;
    bool removed = false;
    bool operator==(const DiffToken&) const = default;
};

// Words (letters, digits, "_"), runs of white space, brackets and quotes one by one, and runs of any other
// characters: the units a word diff compares. Joined they give the text back.
QStringList tokenizeWords(const QString& text);

// A word diff that keeps white space as tokens: the pieces of both lines in order, neighbouring tokens of
// the same kind merged, removals before additions where both happen.
QList<DiffToken> diffWordsWithSpace(const QString& oldText, const QString& newText);

} // namespace tandry
