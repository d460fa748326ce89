/*
 * Compares two lines by words, white space and punctuation and returns the pieces that were kept,
 * removed or added. Each line is cut into tokens that are views into it, and the tokens shared at
 * both ends are set aside. The middle tokens are turned into integer ids for the edit script
 * search. The resulting runs are then cut back out of the original lines as strings. This relies
 * on the tokens covering a line without gaps or overlaps.
 */
#include "diff/word_diff.h"

#include "diff/edit_script.h"

#include <algorithm>

namespace tandry {

namespace {

enum class CharClass { Word, Space, Single, Other };

// Works on single UTF-16 units. Marks count as word characters so that a combining accent stays
// with its letter. Both halves of a surrogate pair fall under Other, which keeps an emoji in one
// token.
CharClass classOf(QChar c) {
    if (c.isLetterOrNumber() || c == u'_' || c.isMark())
        return CharClass::Word;
    // Must come before the white space test, which would also accept line breaks and merge them
    // with the blanks around them.
    if (c == u'\n' || c == u'\r')
        return CharClass::Single;
    if (c.isSpace())
        return CharClass::Space;
    switch (c.unicode()) {
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'\'':
    case u'"':
        return CharClass::Single;
    default:
        return CharClass::Other;
    }
}

// Small ids for the tokens of both lines, equal tokens equal ids (by sorting: a line has few tokens, and a
// hash table would cost more than the diff).
void assignIds(const std::vector<QStringView>& a, const std::vector<QStringView>& b, std::vector<int>& idsA,
               std::vector<int>& idsB) {
    // Kept between calls to reuse its memory, with one buffer per thread so that parallel diffs
    // don't share it. Views left over from an earlier call may dangle, so it must be cleared
    // before use.
    thread_local std::vector<std::pair<QStringView, int>> all; // token, index into a then b
    all.clear();
    for (std::size_t i = 0; i < a.size(); ++i)
        all.push_back({a[i], int(i)});
    for (std::size_t j = 0; j < b.size(); ++j)
        all.push_back({b[j], int(a.size() + j)});
    std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) {
        const int order = x.first.compare(y.first);
        return order != 0 ? order < 0 : x.second < y.second;
    });
    idsA.assign(a.size(), 0);
    idsB.assign(b.size(), 0);
    int id = -1;
    for (std::size_t k = 0; k < all.size(); ++k) {
        if (k == 0 || all[k].first != all[k - 1].first)
            ++id;
        const int at = all[k].second;
        if (at < int(a.size()))
            idsA[std::size_t(at)] = id;
        else
            idsB[std::size_t(at) - a.size()] = id;
    }
}

// Extends a token while the class stays the same, except that a Single character always stands
// alone. "f((  1" gives "f", "(", "(", "  ", "1". The views need `text` to stay alive.
std::vector<QStringView> tokenViews(QStringView text) {
    std::vector<QStringView> tokens;
    qsizetype start = 0;
    while (start < text.size()) {
        const CharClass kind = classOf(text[start]);
        qsizetype end = start + 1;
        if (kind != CharClass::Single) {
            while (end < text.size() && classOf(text[end]) == kind)
                ++end;
        }
        tokens.push_back(text.mid(start, end - start));
        start = end;
    }
    return tokens;
}

} // namespace

QStringList tokenizeWords(const QString& text) {
    QStringList tokens;
    for (const QStringView token : tokenViews(text))
        tokens.append(token.toString());
    return tokens;
}

QList<DiffToken> diffWordsWithSpace(const QString& oldText, const QString& newText) {
    const std::vector<QStringView> oldTokens = tokenViews(oldText);
    const std::vector<QStringView> newTokens = tokenViews(newText);
    // The tokens both lines begin and end with are kept as they are; only the middle is searched.
    const std::size_t shorter = std::min(oldTokens.size(), newTokens.size());
    std::size_t prefix = 0, suffix = 0;
    while (prefix < shorter && oldTokens[prefix] == newTokens[prefix])
        ++prefix;
    // The bound keeps a token from counting in both prefix and suffix. For "((" and "(" the prefix
    // takes 1 and leaves no room for a suffix. Otherwise the two would add up to 2, more than the
    // new line has, and the middle range would run backwards.
    while (suffix < shorter - prefix &&
           oldTokens[oldTokens.size() - 1 - suffix] == newTokens[newTokens.size() - 1 - suffix])
        ++suffix;
    std::vector<EditRun> script;
    if (prefix > 0)
        script.push_back({EditRun::Op::Equal, int(prefix)});
    // Compared with the longer line, so the search also runs when one middle is empty, as with
    // pure insertions. Lines with the same tokens skip it.
    if (prefix + suffix < std::max(oldTokens.size(), newTokens.size())) {
        const std::vector<QStringView> oldMiddle(oldTokens.begin() + std::ptrdiff_t(prefix),
                                                 oldTokens.end() - std::ptrdiff_t(suffix));
        const std::vector<QStringView> newMiddle(newTokens.begin() + std::ptrdiff_t(prefix),
                                                 newTokens.end() - std::ptrdiff_t(suffix));
        std::vector<int> a, b;
        assignIds(oldMiddle, newMiddle, a, b);
        for (const EditRun& run : shortestEditScript(a, b))
            script.push_back(run);
    }
    if (suffix > 0)
        script.push_back({EditRun::Op::Equal, int(suffix)});
    QList<DiffToken> out;
    out.reserve(qsizetype(script.size()));
    std::size_t i = 0, j = 0;
    // Consecutive tokens are neighbours in their line, so a run of them is one slice of it.
    auto take = [](const std::vector<QStringView>& tokens, std::size_t& at, int count) {
        const QStringView first = tokens[at];
        at += std::size_t(count);
        const QStringView last = tokens[at - 1];
        return QStringView(first.data(), last.data() + last.size() - first.data()).toString();
    };
    for (const EditRun& run : script) {
        switch (run.op) {
        case EditRun::Op::Equal:
            out.append({take(oldTokens, i, run.count), false, false});
            // Kept text is copied from the old line, but the new line's position must advance too,
            // or the next added piece would start at the wrong token. "foo(a)" against "foo(b)"
            // gives "foo(", "a" removed, "b" added, ")".
            j += std::size_t(run.count);
            break;
        case EditRun::Op::Remove:
            out.append({take(oldTokens, i, run.count), false, true});
            break;
        case EditRun::Op::Add:
            out.append({take(newTokens, j, run.count), true, false});
            break;
        }
    }
    return out;
}

} // namespace tandry
