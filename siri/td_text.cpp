/*
 * Converts between UTF-8 and ICU's UTF-16 strings, and trims, filters, compares and searches the
 * latter. Character tests work on whole code points, while lengths meant for people go through
 * grapheme clusters. The trimming functions share one routine and differ only in the predicate
 * they pass. A Regex keeps its compiled pattern and makes a new matcher for each use, so one
 * static object can serve many calls. ICU failures that are checked here surface as exceptions.
 */
#include "siri/td_text.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <stdexcept>

namespace tandry::siri::text {

// ICU replaces malformed bytes with U+FFFD instead of failing. Its lengths are 32-bit, hence the
// cast.
UnicodeString fromUtf8(std::string_view text) {
    return UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// A letter followed by a combining accent is one entry of two UTF-16 units, so an entry's length
// may exceed 1. An empty text gives an empty list.
std::vector<UnicodeString> graphemes(const UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        throw std::runtime_error("ICU character boundaries are unavailable.");
    it->setText(text);
    std::vector<UnicodeString> out;
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        out.emplace_back(text, start, end - start);
    return out;
}

std::size_t graphemeCount(const UnicodeString& text) {
    return graphemes(text).size();
}

// The range covers line feed, vertical tab, form feed and carriage return; the others are next
// line, line separator and paragraph separator.
bool isNewline(UChar32 c) {
    return (c >= 0x0a && c <= 0x0d) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The tab is a control character in Unicode, not a space separator, so it needs its own test. The
// no-break space is covered by the category.
bool isBlank(UChar32 c) {
    return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

bool isBlankOrNewline(UChar32 c) {
    return isBlank(c) || isNewline(c);
}

// Indexes move by code point, so a surrogate pair is never cut in half. When everything is
// trimmed, start meets end, the second loop does not run and the result is empty.
UnicodeString trimWhere(const UnicodeString& text, bool (*trim)(UChar32)) {
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && trim(text.char32At(start)))
        start = text.moveIndex32(start, 1);
    while (end > start) {
        const int32_t before = text.moveIndex32(end, -1);
        if (!trim(text.char32At(before)))
            break;
        end = before;
    }
    return UnicodeString(text, start, end - start);
}

UnicodeString trimBlanks(const UnicodeString& text) {
    return trimWhere(text, isBlank);
}

UnicodeString trimBlanksAndNewlines(const UnicodeString& text) {
    return trimWhere(text, isBlankOrNewline);
}

// The root locale keeps the result the same on every system; Turkish rules, for instance, would
// turn "I" into a dotless letter.
UnicodeString lowercased(const UnicodeString& text) {
    UnicodeString copy(text);
    copy.toLower(icu::Locale::getRoot());
    return copy;
}

UnicodeString folded(const UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* composed = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU normalization is unavailable.");
    // Composition comes last because lower-casing can itself produce combining marks.
    UnicodeString out = composed->normalize(lowercased(text), status);
    if (U_FAILURE(status))
        throw std::runtime_error("A text could not be normalized.");
    return out;
}

UnicodeString removingCharacters(const UnicodeString& text, const UnicodeString& characters) {
    UnicodeString out;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if (characters.indexOf(c) < 0)
            out.append(c);
    }
    return out;
}

// An empty text passes, since no character contradicts the rule; callers that care must test for
// emptiness first.
bool consistsOf(const UnicodeString& text, const UnicodeString& characters) {
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
        if (characters.indexOf(text.char32At(i)) < 0)
            return false;
    return true;
}

// Patterns are written in the source, so one that does not compile is reported as a logic error.
Regex::Regex(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    pattern_.reset(icu::RegexPattern::compile(fromUtf8(pattern), 0, error, status));
    if (U_FAILURE(status))
        throw std::logic_error(std::string("Bad regular expression: ") + pattern);
}

// The matcher refers to the given text and to this pattern without copying them. Both must outlive
// it, and the text must not change while it is in use, so a temporary must not be passed if the
// matcher is kept.
std::unique_ptr<icu::RegexMatcher> Regex::matcher(const UnicodeString& text) const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern_->matcher(text, status));
    if (U_FAILURE(status))
        throw std::runtime_error("A regular expression could not be applied.");
    return m;
}

// In the replacement, "$1" stands for the first captured group, so a literal dollar sign or
// backslash has to be escaped.
UnicodeString Regex::replaceAll(const UnicodeString& text, const UnicodeString& replacement) const {
    UErrorCode status = U_ZERO_ERROR;
    UnicodeString out = matcher(text)->replaceAll(replacement, status);
    if (U_FAILURE(status))
        throw std::runtime_error("A regular expression could not be applied.");
    return out;
}

// A match anywhere in the text is enough; a pattern that must cover the whole text needs its own
// anchors.
bool Regex::find(const UnicodeString& text) const {
    return matcher(text)->find();
}

} // namespace tandry::siri::text
