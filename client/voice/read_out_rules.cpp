/*
 * Decides whether a message is worth reading aloud and turns its Markdown into speakable text. The
 * two functions are independent, but share the fenced-block pattern, so the code that is measured
 * is the code that gets cut. Both take their limits from the options.
 */
#include "voice/read_out_rules.h"

#include <QRegularExpression>
#include <QStringList>

namespace tandry::voice {

namespace {

const QRegularExpression& fencedBlock() {
    // Non-greedy, so each block ends at the nearest closing fence; an unclosed fence does not
    // match.
    static const QRegularExpression re(QStringLiteral("```[\\s\\S]*?```"));
    return re;
}

} // namespace

QString prepareTextForTTS(const QString& text, const ReadOutOptions& options) {
    static const QRegularExpression inlineCode(QStringLiteral("`([^`]+)`"));
    static const QRegularExpression bold(QStringLiteral("\\*\\*([^*]+)\\*\\*"));
    static const QRegularExpression italic(QStringLiteral("\\*([^*]+)\\*"));
    static const QRegularExpression strike(QStringLiteral("~~([^~]+)~~"));
    static const QRegularExpression fileReference(QStringLiteral("(\\w+\\.tsx?):\\d+"));
    static const QRegularExpression manyBreaks(QStringLiteral("\\n{3,}"));
    QString out = text;
    if (options.skipCodeBlocks)
        out.replace(fencedBlock(), QStringLiteral(" "));
    out.replace(inlineCode, QStringLiteral("\\1"));
    // Bold goes before italic, which would otherwise turn "**a**" into "*a*".
    out.replace(bold, QStringLiteral("\\1"));
    out.replace(italic, QStringLiteral("\\1"));
    out.replace(strike, QStringLiteral("\\1"));
    // "main.ts:42" becomes "in file main.ts".
    out.replace(fileReference, QStringLiteral("in file \\1"));
    out.replace(manyBreaks, QStringLiteral("\n\n"));
    return out.trimmed();
}

bool shouldReadMessage(const QString& text, const ReadOutOptions& options) {
    if (text.trimmed().isEmpty() || text.size() > options.maxLength)
        return false;
    if (text.startsWith(QStringLiteral("[Used tool:")) || text.startsWith(QStringLiteral("A: [Used tool:")))
        return false;
    if (options.skipCodeBlocks) {
        qsizetype fenced = 0;
        auto it = fencedBlock().globalMatch(text);
        while (it.hasNext())
            fenced += it.next().capturedLength();
        // More than 30% code is skipped: of 100 characters, 30 fenced pass and 31 don't.
        if (fenced * 10 > text.size() * 3)
            return false;
    }
    static const QRegularExpression referenceLine(QStringLiteral("^[\\w/.\\-]+:\\d+$"));
    const QStringList lines = text.trimmed().split(u'\n');
    bool onlyReferences = true;
    for (const QString& line : lines) {
        // One line that is not like "src/app.ts:42" is enough to read the message.
        if (!referenceLine.match(line.trimmed()).hasMatch()) {
            onlyReferences = false;
            break;
        }
    }
    return !onlyReferences;
}

} // namespace tandry::voice
