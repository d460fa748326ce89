/*
 * Splits one line of markdown into styled spans in a single pass from left to right.
 * parseMarkdownSpans() acts on `*`, `**`, backticks and `[`, and hands the text between markers,
 * as well as the inside of bold and italic, to detectLinksInto(), which cuts out web addresses.
 * Code and bracketed text skip link detection. Both scans keep a `plainFrom` index, the start of
 * the text not yet emitted: it is flushed before a styled span or link is added and once more at
 * the end, so no ordinary text is lost.
 */
#include "markdown/spans.h"

#include <QVarLengthArray>

#include <array>

namespace tandry::markdown {

namespace {

// Top-level domains recognised without a scheme or "www.".
constexpr std::array<const char*, 32> kDomains{
    "com",  "org", "net", "io",   "dev",  "co",    "app",    "ai",     "us",      "edu", "gov",
    "info", "me",  "biz", "xyz",  "tech", "site",  "online", "store",  "shop",    "tv",  "so",
    "gg",   "ly",  "fm",  "page", "link", "cloud", "studio", "agency", "digital", "llc"};

// Folds ASCII capitals only, "W" (87) becoming "w" (119). Other characters come back unchanged, so
// accented letters never pass as label or word characters.
char16_t lower(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') ? char16_t(u + 32) : u;
}
bool isAsciiAlnum(QChar c) {
    const char16_t u = lower(c);
    return (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}
// A word character as regular expressions count them: ASCII letters, digits and "_".
bool isWordChar(QChar c) {
    return isAsciiAlnum(c) || c == u'_';
}
bool isLabelChar(QChar c) {
    return isAsciiAlnum(c) || c == u'-';
}
bool isSpace(QChar c) {
    return c.isSpace();
}
bool endsAddress(QChar c) {
    return isSpace(c) || c == u'<' || c == u'>';
}

// Only the text is folded, so `prefix` must be lower case. `at` must not be negative: just the
// upper end is checked here, and callers looking backwards test their index first.
bool startsWithNoCase(QStringView text, qsizetype at, const char* prefix) {
    for (qsizetype i = 0; prefix[i]; ++i) {
        if (at + i >= text.size() || lower(text[at + i]) != char16_t(prefix[i]))
            return false;
    }
    return true;
}

bool isKnownDomain(QStringView word) {
    // The bounds are the shortest and longest entries of kDomains ("ai", "digital"). A longer
    // entry needs this limit raised, and the scan limit in domainAt() with it.
    if (word.size() < 2 || word.size() > 7)
        return false;
    for (const char* domain : kDomains) {
        qsizetype i = 0;
        while (domain[i] && i < word.size() && lower(word[i]) == char16_t(domain[i]))
            ++i;
        // Both must run out together: "com" does not match the entry "co", which ends after two of
        // its three letters.
        if (!domain[i] && i == word.size())
            return true;
    }
    return false;
}

// The length of the known domain that `text` holds at `at` as a whole word (followed by no word character),
// or 0.
qsizetype domainAt(QStringView text, qsizetype at) {
    qsizetype end = at;
    // Stopping at 8 characters, one more than the longest known domain, keeps the scan short on
    // long words. In "community" it stops before the "y", which is a word character, so the result
    // is 0.
    while (end < text.size() && isAsciiAlnum(text[end]) && end - at < 8)
        ++end;
    if (end < text.size() && isWordChar(text[end]))
        return 0;
    return isKnownDomain(text.mid(at, end - at)) ? end - at : 0;
}

// Whether the piece could hold a link at all; most text does not. Only its dots and colons are looked at.
bool mayHoldLink(QStringView text) {
    for (qsizetype i = text.indexOf(u'.'); i >= 0; i = text.indexOf(u'.', i + 1)) {
        if ((i >= 3 && startsWithNoCase(text, i - 3, "www.")) || domainAt(text, i + 1) > 0)
            return true;
    }
    for (qsizetype i = text.indexOf(u':'); i >= 0; i = text.indexOf(u':', i + 1)) {
        if ((i >= 4 && startsWithNoCase(text, i - 4, "http:")) ||
            (i >= 5 && startsWithNoCase(text, i - 5, "https:")))
            return true;
    }
    return false;
}

struct Candidate {
    qsizetype start = 0;
    qsizetype end = 0;
    bool bare = false;
};

// A bare domain starting at `at` (a word start): labels of letters, digits and "-" joined by ".", the last
// one a known domain as a whole word, then an optional "/" and path. The longest such domain wins. `scanned`
// is set to where the label chain ends, so that a failed chain is not scanned again from each of its labels.
qsizetype bareDomainEnd(QStringView text, qsizetype at, qsizetype& scanned) {
    // In "docs.a.io/x y" the chain runs to 9, where "io" ends, and the path extends the result to
    // 11, before the blank. In "a.com.foo" the result stays at 5, after "com", though the chain
    // goes on to 9.
    qsizetype i = at;
    while (i < text.size() && isLabelChar(text[i]))
        ++i;
    qsizetype best = -1;
    // A dot counts only with a label character after it, so the full stop in "a.io." is left out.
    while (i + 1 < text.size() && text[i] == u'.' && isLabelChar(text[i + 1])) {
        const qsizetype label = i + 1;
        if (const qsizetype domain = domainAt(text, label))
            best = label + domain;
        i = label;
        while (i < text.size() && isLabelChar(text[i]))
            ++i;
    }
    scanned = i;
    if (best < 0)
        return -1;
    if (best < text.size() && text[best] == u'/') {
        ++best;
        while (best < text.size() && !endsAddress(text[best]))
            ++best;
    }
    return best;
}

bool isTrailingPunctuation(QChar c) {
    switch (c.unicode()) {
    case ')':
    case ']':
    case '.':
    case ',':
    case ';':
    case ':':
    case '!':
    case '?':
    case '\'':
    case '"':
        return true;
    default:
        return false;
    }
}

template <typename Out> void appendPlain(QStringView text, const Span& style, Out& out) {
    if (text.isEmpty())
        return;
    // The copy keeps the style's flags but drops its address, so text around a link never becomes
    // one.
    Span span = style;
    span.text = text.toString();
    span.url.clear();
    out.append(std::move(span));
}

// Spans are gathered on the stack first, so that each line's list is allocated once at its final size.
using Scratch = QVarLengthArray<Span, 16>;

template <typename Out> void detectLinksInto(QStringView text, const Span& style, Out& out) {
    if (text.isEmpty())
        return;
    if (!mayHoldLink(text)) {
        appendPlain(text, style, out);
        return;
    }
    qsizetype plainFrom = 0;
    qsizetype chainEnd = 0; // bare domains starting before this were ruled out already
    qsizetype i = 0;
    while (i < text.size()) {
        Candidate found;
        bool matched = false;
        const char16_t first = lower(text[i]);
        const bool http = first == 'h' && startsWithNoCase(text, i, "http://");
        const bool https = first == 'h' && !http && startsWithNoCase(text, i, "https://");
        if (http || https || (first == 'w' && startsWithNoCase(text, i, "www."))) {
            const qsizetype from = i + (http ? 7 : https ? 8 : 4);
            qsizetype end = from;
            while (end < text.size() && !endsAddress(text[end]))
                ++end;
            if (end > from) {
                found = {i, end, false};
                matched = true;
            }
        }
        // A bare domain may start only at a word's start. After "one.two.three" fails as a whole,
        // chainEnd is 13, so "two" and "three" are not tried: their chains are parts of the one
        // already scanned.
        if (!matched && i >= chainEnd && isAsciiAlnum(text[i]) && (i == 0 || !isWordChar(text[i - 1]))) {
            qsizetype scanned = i;
            const qsizetype end = bareDomainEnd(text, i, scanned);
            if (end > 0) {
                found = {i, end, true};
                matched = true;
            } else {
                chainEnd = scanned;
            }
        }
        if (!matched) {
            ++i;
            continue;
        }
        i = found.end;
        if (found.bare && found.start > 0) {
            const QChar before = text[found.start - 1];
            if (before == u'@' || before == u'.' || before == u'/' || before == u'-')
                continue; // an e-mail address's domain, a file name's part: stays text
        }
        qsizetype linkEnd = found.end;
        while (linkEnd > found.start && isTrailingPunctuation(text[linkEnd - 1]))
            --linkEnd;
        if (linkEnd == found.start)
            continue;
        appendPlain(text.mid(plainFrom, found.start - plainFrom), style, out);
        Span link = style;
        link.text = text.mid(found.start, linkEnd - found.start).toString();
        const bool hasScheme =
            startsWithNoCase(link.text, 0, "http://") || startsWithNoCase(link.text, 0, "https://");
        link.url = hasScheme ? link.text : QStringLiteral("https://") + link.text;
        out.append(std::move(link));
        plainFrom = linkEnd;
    }
    appendPlain(text.mid(plainFrom), style, out);
}

} // namespace

void detectLinks(QStringView text, const Span& style, Spans& out) {
    detectLinksInto(text, style, out);
}

Spans parseMarkdownSpans(QStringView line, SpanMode mode) {
    Scratch out;
    const Span plain;
    qsizetype plainFrom = 0;
    qsizetype nextClose = -2; // the next "]" at or after the scan (-1: none left; -2: not looked for yet)
    qsizetype nextParen = -2; // likewise for ")"
    // The positions asked for only grow, so a cached hit at or after `from` is still the nearest
    // one, and -1 stays true to the end of the line. Without the cache, a line full of "[" and no
    // "]" would be searched to its end for each of them.
    auto findFrom = [&](qsizetype& cache, QChar c, qsizetype from) {
        if (cache == -1 || (cache >= from))
            return cache;
        cache = line.indexOf(c, from);
        return cache;
    };

    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c == u'*' || c == u'`') {
            const qsizetype markerSize = (c == u'*' && i + 1 < line.size() && line[i + 1] == u'*') ? 2 : 1;
            const QStringView marker = line.mid(i, markerSize);
            const qsizetype innerFrom = i + markerSize;
            // The first matching marker closes the span and the inside is not parsed again: "**a
            // *b* c**" gives one bold span that still shows the inner stars.
            qsizetype close = line.indexOf(marker, innerFrom);
            const qsizetype innerEnd = close < 0 ? line.size() : close;
            const qsizetype matchEnd = close < 0 ? line.size() : close + markerSize;
            detectLinksInto(line.mid(plainFrom, i - plainFrom), plain, out);
            const QStringView inner = line.mid(innerFrom, innerEnd - innerFrom);
            // Markers with nothing between them, such as "****", vanish without a span.
            if (!inner.isEmpty()) {
                if (c == u'`') {
                    Span code;
                    code.code = true;
                    code.text = inner.toString();
                    out.append(std::move(code));
                } else {
                    Span style;
                    // In header mode the style stays empty but the markers are still removed.
                    // Inline code keeps its flag in both modes.
                    if (mode == SpanMode::Normal) {
                        style.bold = markerSize == 2;
                        style.italic = markerSize == 1;
                    }
                    detectLinksInto(inner, style, out);
                }
            }
            i = plainFrom = matchEnd;
            continue;
        }
        if (c == u'[') {
            const qsizetype close = findFrom(nextClose, u']', i + 1);
            // This fails both for "[]" and when no "]" is left; the "[" then stays ordinary text.
            if (close > i + 1) {
                detectLinksInto(line.mid(plainFrom, i - plainFrom), plain, out);
                const QStringView label = line.mid(i + 1, close - i - 1);
                qsizetype end = close + 1;
                qsizetype paren = -1;
                if (end < line.size() && line[end] == u'(')
                    paren = findFrom(nextParen, u')', end + 1);
                Span span;
                // For "[a](b)", close is 2, end is 3 and paren is 5, so the address is the one
                // character at 4 and the scan resumes at 6. For "[a]()" paren equals end + 1:
                // "[a]" is emitted with its brackets and "()" is read on as text.
                if (paren > end + 1) {
                    span.text = label.toString();
                    span.url = line.mid(end + 1, paren - end - 1).toString();
                    end = paren + 1;
                } else {
                    span.text = line.mid(i, close - i + 1).toString();
                }
                out.append(std::move(span));
                i = plainFrom = end;
                continue;
            }
        }
        ++i;
    }
    detectLinksInto(line.mid(plainFrom), plain, out);
    Spans spans;
    spans.reserve(out.size());
    for (Span& span : out)
        spans.append(std::move(span));
    return spans;
}

} // namespace tandry::markdown
