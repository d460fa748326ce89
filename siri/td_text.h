#pragma once

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Unicode helpers for the speech text: ICU regular expressions and user-perceived characters (extended
// grapheme clusters), over ICU strings.
namespace tandry::siri::text {

using icu::UnicodeString;

UnicodeString fromUtf8(std::string_view text);
std::string toUtf8(const UnicodeString& text);

// The text split into user-perceived characters.
std::vector<UnicodeString> graphemes(const UnicodeString& text);
std::size_t graphemeCount(const UnicodeString& text);

// Blanks and tabs (space separators included).
bool isBlank(UChar32 c);
// Blanks, tabs and line breaks.
bool isBlankOrNewline(UChar32 c);
bool isNewline(UChar32 c);
UnicodeString trimBlanks(const UnicodeString& text);
// The text without the characters the predicate picks at either end.
UnicodeString trimWhere(const UnicodeString& text, bool (*trims)(UChar32));
UnicodeString trimBlanksAndNewlines(const UnicodeString& text);

UnicodeString lowercased(const UnicodeString& text);
// Lower-cased and in composed form, so that texts a reader cannot tell apart (an accent written as one
// character or as a letter and a combining mark) compare equal.
UnicodeString folded(const UnicodeString& text);
// Every occurrence of any of the given characters removed.
UnicodeString removingCharacters(const UnicodeString& text, const UnicodeString& characters);
// True when every character of the text is one of the given ones.
bool consistsOf(const UnicodeString& text, const UnicodeString& characters);

// A compiled ICU regular expression (case-sensitive; "." does not match a line break).
class Regex {
public:
    explicit Regex(const char* pattern);
    UnicodeString replaceAll(const UnicodeString& text, const UnicodeString& replacement) const;
    bool find(const UnicodeString& text) const;
    std::unique_ptr<icu::RegexMatcher> matcher(const UnicodeString& text) const;

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

} // namespace tandry::siri::text
