/*
 * Finds the word or mention being typed before the caret and replaces it with a chosen suggestion.
 * The finders scan backwards from a collapsed caret and return offsets into the text, which
 * replaceRange then uses to cut and join. Those offsets fit only the text they were found in, so
 * find and apply must see the same string.
 */
#include "composer/active_word.h"

namespace tandry::composer {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

bool isDelimiter(QChar c) {
    static const QString delimiters = QStringLiteral("\n,()[]{}<>;!?.");
    return delimiters.contains(c);
}

// Keeps the "@" inside "a@b" from opening a word.
bool startsWord(const QString& text, int at) {
    return at == 0 || isBlank(text[at - 1]) || text[at - 1] == u'\n';
}

// Walks back to a prefix, a delimiter or a second blank. With "/" as prefix and the caret at the
// end, "/foo bar" passes one blank and starts at 0, but "/foo bar baz" meets a second and starts
// at 9, after the nearest blank. Each prefix must be a single character to match.
int wordStart(const QString& text, int caret, const QStringList& prefixes) {
    int blank = -1;
    for (int i = caret - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (isBlank(c)) {
            if (blank >= 0)
                return blank + 1;
            blank = i;
            continue;
        }
        // Tested before the delimiters, because a prefix such as "." is also one of them.
        if (prefixes.contains(QString(c)) && startsWord(text, i))
            return i;
        if (isDelimiter(c))
            return i + 1;
    }
    return blank >= 0 ? blank + 1 : 0;
}

// File paths stay whole: a mention or command runs on through "." up to the next blank.
int wordEnd(const QString& text, int caret, QChar first) {
    const bool path = first == u'@' || first == u'/' || first == u'.';
    int end = caret;
    while (end < text.size()) {
        const QChar c = text[end];
        if (isBlank(c) || c == u'\n' || (isDelimiter(c) && !(path && (c == u'.' || c == u'/'))))
            break;
        ++end;
    }
    return end;
}

AppliedText replaceRange(const QString& text, int from, int to, const QString& suggestion, bool addSpace) {
    const QString rest = text.mid(to);
    const bool restHasBlank = !rest.isEmpty() && isBlank(rest[0]);
    const QString inserted = suggestion + (addSpace && !restHasBlank ? QStringLiteral(" ") : QString());
    // The caret moves past the blank whether it was added or already there. Replacing 3 to 6 of
    // "hi @jo" with "@john" puts it at 3 + 5 + 1 = 9.
    const int caret = from + int(suggestion.size()) + (addSpace ? 1 : 0);
    return {text.left(from) + inserted + rest, caret};
}

} // namespace

std::optional<ActiveWord> findActiveWord(const QString& text, int selectionStart, int selectionEnd,
                                         const QStringList& prefixes) {
    // These bounds also keep the backward scan's indexing inside the text.
    if (selectionStart != selectionEnd || selectionStart <= 0 || selectionStart > text.size())
        return std::nullopt;
    const int caret = selectionStart;
    const int start = wordStart(text, caret, prefixes);
    const QString word = text.mid(start, caret - start);
    // The empty test must come first, since back() and word[0] need a character. A trailing blank
    // ends the match, so "/foo " offers nothing.
    if (word.isEmpty() || isBlank(word.back()) || !prefixes.contains(QString(word[0])))
        return std::nullopt;
    const int end = wordEnd(text, caret, word[0]);
    return ActiveWord{word, text.mid(start, end - start), start, end};
}

// Unlike findActiveWord, blanks and punctuation do not stop the scan, so names with several words
// can match; only a line break does.
std::optional<ActiveWord> findMention(const QString& text, int selectionStart, int selectionEnd,
                                      const QStringList& candidates) {
    if (selectionStart != selectionEnd || selectionStart <= 0 || selectionStart > text.size())
        return std::nullopt;
    const int caret = selectionStart;
    for (int i = caret - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == u'\n')
            return std::nullopt;
        if (c != u'@' || !startsWord(text, i))
            continue;
        const QString typed = text.mid(i + 1, caret - i - 1);
        // A bare "@" matches without looking at the candidates. Otherwise the nearest "@" that
        // starts a word decides alone: if no name begins with the typed text, ignoring case, the
        // search ends.
        if (!typed.isEmpty()) {
            const QString lower = typed.toLower();
            const bool known = std::any_of(candidates.begin(), candidates.end(), [&](const QString& name) {
                return name.toLower().startsWith(lower);
            });
            if (!known)
                return std::nullopt;
        }
        const QString word = QStringLiteral("@") + typed;
        return ActiveWord{word, word, i, caret};
    }
    return std::nullopt;
}

AppliedText applySuggestion(const QString& text, int selectionStart, int selectionEnd,
                            const QString& suggestion, const QStringList& prefixes, bool addSpace) {
    if (const auto word = findActiveWord(text, selectionStart, selectionEnd, prefixes))
        return replaceRange(text, word->start, word->end, suggestion, addSpace);
    // Accepts a reversed or overlong selection: 7 and 3 in a text of 5 characters become the range
    // 3 to 5.
    const int from = qBound(0, qMin(selectionStart, selectionEnd), int(text.size()));
    const int to = qBound(0, qMax(selectionStart, selectionEnd), int(text.size()));
    return replaceRange(text, from, to, suggestion, addSpace);
}

AppliedText applyMention(const QString& text, const ActiveWord& mention, const QString& suggestion) {
    return replaceRange(text, mention.start, mention.end, suggestion, true);
}

} // namespace tandry::composer
