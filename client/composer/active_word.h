#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tandry::composer {

// The word under the caret that the suggestion list completes.
struct ActiveWord {
    QString word;  // from its start to the caret
    QString whole; // from its start to its end
    int start = 0;
    int end = 0;
    bool operator==(const ActiveWord&) const = default;
};

// The word before a collapsed caret that begins with one of `prefixes`; it may hold one blank ("/foo bar").
std::optional<ActiveWord> findActiveWord(const QString& text, int selectionStart, int selectionEnd,
                                         const QStringList& prefixes);

// An "@" mention of one of `candidates` being typed before the caret (the Rooms screen's form).
std::optional<ActiveWord> findMention(const QString& text, int selectionStart, int selectionEnd,
                                      const QStringList& candidates);

struct AppliedText {
    QString text;
    int cursorPosition = 0;
    bool operator==(const AppliedText&) const = default;
};

// Replaces the active word (or inserts at the selection when there is none) with the suggestion and a blank;
// the blank is not doubled when the rest already begins with one. The caret ends after the blank.
AppliedText applySuggestion(const QString& text, int selectionStart, int selectionEnd,
                            const QString& suggestion, const QStringList& prefixes, bool addSpace = true);

// Replaces a mention found by findMention (its "@" up to the caret) with the suggestion and a blank.
AppliedText applyMention(const QString& text, const ActiveWord& mention, const QString& suggestion);

} // namespace tandry::composer
