#include "diff/word_diff.h"

#include "diff/edit_script.h"

#include <QHash>

namespace tandry {

namespace {

enum class CharClass { Word, Space, Single, Other };

CharClass classOf(QChar c) {
    if (c.isLetterOrNumber() || c == u'_' || c.isMark())
        return CharClass::Word;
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

std::vector<int> idsOf(const QStringList& tokens, QHash<QString, int>& ids) {
    std::vector<int> out;
    out.reserve(std::size_t(tokens.size()));
    for (const QString& token : tokens) {
        auto found = ids.constFind(token);
        if (found == ids.constEnd())
            found = ids.insert(token, int(ids.size()));
        out.push_back(found.value());
    }
    return out;
}

} // namespace

QStringList tokenizeWords(const QString& text) {
    QStringList tokens;
    qsizetype start = 0;
    while (start < text.size()) {
        const CharClass kind = classOf(text[start]);
        qsizetype end = start + 1;
        if (kind != CharClass::Single) {
            while (end < text.size() && classOf(text[end]) == kind)
                ++end;
        }
        tokens.append(text.mid(start, end - start));
        start = end;
    }
    return tokens;
}

QList<DiffToken> diffWordsWithSpace(const QString& oldText, const QString& newText) {
    const QStringList oldTokens = tokenizeWords(oldText);
    const QStringList newTokens = tokenizeWords(newText);
    QHash<QString, int> ids;
    const std::vector<int> a = idsOf(oldTokens, ids);
    const std::vector<int> b = idsOf(newTokens, ids);
    QList<DiffToken> out;
    qsizetype i = 0, j = 0;
    auto take = [](const QStringList& tokens, qsizetype& at, int count) {
        QString value;
        for (int n = 0; n < count; ++n)
            value += tokens[at++];
        return value;
    };
    for (const EditRun& run : shortestEditScript(a, b)) {
        switch (run.op) {
        case EditRun::Op::Equal:
            out.append({take(oldTokens, i, run.count), false, false});
            j += run.count;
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
