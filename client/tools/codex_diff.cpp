/*
 * Rebuilds both sides of a diff in one pass over its lines. While a hunk's counts are open, the
 * first character alone decides which side gets a line; otherwise header lines are sorted out
 * first and the prefix rules take the rest. Several files in one diff run together into the same
 * two texts.
 */
#include "tools/codex_diff.h"

#include <QRegularExpression>
#include <QStringList>

namespace tandry {
namespace {

// Lines the current hunk still owes each side. It stays open until both reach zero, since a hunk
// may end with lines of one side only.
struct HunkCounts {
    qint64 oldLeft = 0;
    qint64 newLeft = 0;
    bool open() const { return oldLeft > 0 || newLeft > 0; }
};

// "@@ -a[,b] +c[,d] @@ ...": the counts b and d (1 when left out); none when the header does not parse.
HunkCounts countsOf(const QString& header) {
    static const QRegularExpression pattern(QStringLiteral(R"(^@@ -\d+(?:,(\d+))? \+\d+(?:,(\d+))? @@)"));
    const QRegularExpressionMatch match = pattern.match(header);
    if (!match.hasMatch())
        return {};
    // A group that took no part in the match captures as empty and counts as 1, so "@@ -3 +3 @@"
    // gives {1, 1}.
    const auto count = [&match](int group, bool& ok) -> qint64 {
        const QString captured = match.captured(group);
        if (captured.isEmpty()) {
            ok = true;
            return 1;
        }
        return captured.toLongLong(&ok);
    };
    bool oldOk = false, newOk = false;
    const qint64 oldCount = count(1, oldOk), newCount = count(2, newOk);
    // A number too big for qint64 fails to convert. Either failure drops both counts, so the hunk
    // is read by the line rules.
    if (!oldOk || !newOk)
        return {};
    return {oldCount, newCount};
}

// Stops at zero, because one side can get surplus lines while the other keeps the hunk open.
void decrement(qint64& left) {
    if (left > 0)
        --left;
}

const QLatin1String noNewline("\\ No newline at end of file");

} // namespace

CodexDiff parseCodexDiff(const QString& unifiedDiff) {
    CodexDiff diff;
    QStringList oldLines, newLines;
    bool inHunks = false;
    HunkCounts counts;

    QStringList lines = unifiedDiff.split(u'\n');
    if (unifiedDiff.endsWith(u'\n'))
        lines.removeLast(); // the line break ends the last line; it does not start an empty one
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);

        // Inside a hunk whose header gave its size, its lines are content whatever they begin with.
        if (counts.open()) {
            // The marker belongs to neither side, so it leaves the counts alone.
            if (line == noNewline)
                continue;
            if (line.startsWith(u'+')) {
                newLines << line.mid(1);
                decrement(counts.newLeft);
                continue;
            }
            if (line.startsWith(u'-')) {
                oldLines << line.mid(1);
                decrement(counts.oldLeft);
                continue;
            }
            // An empty line counts as context that lost its leading space; mid(1) of it is empty
            // too.
            if (line.isEmpty() || line.startsWith(u' ')) {
                oldLines << line.mid(1);
                newLines << line.mid(1);
                decrement(counts.oldLeft);
                decrement(counts.newLeft);
                continue;
            }
            // No continue here: this same line goes on to the rules below.
            counts = {}; // the counts were wrong: read the rest by the line rules
        }

        // Must come before the plain '+' rule, which would take the file name for added text.
        if (line.startsWith(QLatin1String("+++ "))) {
            QString name = line.mid(4);
            if (name.startsWith(QLatin1String("b/")))
                name = name.mid(2);
            diff.fileName = name;
            continue;
        }
        if (line.startsWith(QLatin1String("diff --git")) || line.startsWith(QLatin1String("index ")) ||
            line.startsWith(QLatin1String("---")) || line.startsWith(QLatin1String("new file mode")) ||
            line.startsWith(QLatin1String("deleted file mode")))
            continue;
        if (line.startsWith(QLatin1String("@@"))) {
            inHunks = true;
            // A header that does not parse leaves the counts at zero, yet its lines are still read
            // because inHunks is set.
            counts = countsOf(line);
            continue;
        }
        if (!inHunks || line == noNewline)
            continue;
        if (line.startsWith(u'+')) {
            newLines << line.mid(1);
        } else if (line.startsWith(u'-')) {
            oldLines << line.mid(1);
        } else if (line.startsWith(u' ') || line.isEmpty()) {
            oldLines << line.mid(1);
            newLines << line.mid(1);
        }
    }
    diff.oldText = oldLines.join(u'\n');
    diff.newText = newLines.join(u'\n');
    return diff;
}

} // namespace tandry
