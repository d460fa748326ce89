/*
 * Compares two texts line by line and gives the result as numbered lines grouped into hunks. Both
 * texts are cut into views, equal lines get equal integer ids, and an edit script is computed over
 * the ids. The script is walked twice: first to add up what pairing would cost, then to build the
 * output lines and match added lines with earlier removed ones for a word diff. Grouping comes
 * last and works on the finished list. The views point into the caller's strings, so both must
 * stay alive and unchanged until the diff is done.
 */
#include "diff/unified_diff.h"

#include "diff/edit_script.h"
#include "diff/line_pairing.h"

#include <QHash>
#include <algorithm>

namespace tandry {

namespace {

// Gives the length withoutBreak() would produce, without making a string. The two must agree,
// since the cost is measured with this one and the pairer is later fed text from the other. Just
// the "\n" is taken off: a "\r" before it stays part of the line.
qsizetype lengthWithoutBreak(QStringView line) {
    return line.endsWith(u'\n') ? line.size() - 1 : line.size();
}

QString withoutBreak(QStringView line) {
    return (line.endsWith(u'\n') ? line.chopped(1) : line).toString();
}

// Both ends are inclusive and the range must hold at least one line, because the head is read
// unconditionally. A kept line counts on both sides: one kept, one removed and two added lines
// give oldLines 2 and newLines 3.
DiffHunk hunkOf(const QList<DiffLine>& lines, qsizetype first, qsizetype last) {
    DiffHunk hunk;
    hunk.lines = lines.mid(first, last - first + 1);
    for (const DiffLine& line : std::as_const(hunk.lines)) {
        if (line.type != DiffLine::Type::Add)
            ++hunk.oldLines;
        if (line.type != DiffLine::Type::Remove)
            ++hunk.newLines;
    }
    const DiffLine& head = hunk.lines.first();
    hunk.oldStart = head.oldLineNumber > 0 ? head.oldLineNumber : 1;
    hunk.newStart = head.newLineNumber > 0 ? head.newLineNumber : 1;
    return hunk;
}

} // namespace

// "a\nb" gives "a\n" and "b", "a\n" gives one line, and an empty text gives none. The pieces are
// views into `text` and must not outlive it.
QList<QStringView> splitLinesKeepingBreaks(const QString& text) {
    QList<QStringView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(u'\n', start);
        const qsizetype stop = end < 0 ? text.size() : end + 1;
        lines.append(QStringView(text).mid(start, stop - start));
        start = stop;
    }
    return lines;
}

// Collects the positions of all changed lines first, then sweeps them once, holding one open hunk
// that grows until the next change is too far away.
QList<DiffHunk> groupIntoHunks(const QList<DiffLine>& lines, int contextLines) {
    QList<DiffHunk> hunks;
    std::vector<qsizetype> changes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].type != DiffLine::Type::Normal)
            changes.push_back(i);
    }
    // Without a change the whole list becomes a single hunk, so unchanged text can still be
    // displayed. An empty list gives no hunks.
    if (changes.empty()) {
        if (!lines.isEmpty())
            hunks.append(hunkOf(lines, 0, lines.size() - 1));
        return hunks;
    }
    const qsizetype c = std::max(contextLines, 0);
    const qsizetype lastLine = lines.size() - 1;
    qsizetype first = -1; // the open hunk's first line, -1 when none is open
    qsizetype lastTaken = -1;
    for (std::size_t n = 0; n < changes.size(); ++n) {
        const qsizetype k = changes[n];
        if (first < 0)
            first = std::max<qsizetype>(k - c, 0);
        // The context after a change is cut at the last line. Several changes in one hunk push
        // this end further down, and hunkOf() later copies the whole span, including unchanged
        // lines between them.
        lastTaken = std::max(lastTaken, std::min(k + c, lastLine));
        const bool last = n + 1 == changes.size();
        // The distance is measured from the end of the trailing context, not from the change. With
        // c = 3 and a change at 10, lastTaken is 13: a change at 19 is 6 away and joins the hunk,
        // while one at 20 closes it and opens another at 17.
        if (last || changes[n + 1] - lastTaken > 2 * c) {
            hunks.append(hunkOf(lines, first, lastTaken));
            first = -1;
        }
    }
    return hunks;
}

UnifiedDiff calculateUnifiedDiff(const QString& oldText, const QString& newText, int contextLines) {
    return calculateUnifiedDiff(oldText, newText, contextLines, nullptr);
}

UnifiedDiff calculateUnifiedDiff(const QString& oldText, const QString& newText, int contextLines,
                                 const std::atomic_bool* stop) {
    auto stopped = [stop] {
        // Relaxed order is enough because the flag carries no other data with it.
        return stop && stop->load(std::memory_order_relaxed);
    };
    const QList<QStringView> oldLines = splitLinesKeepingBreaks(oldText);
    const QList<QStringView> newLines = splitLinesKeepingBreaks(newText);
    // One table serves both texts, so an id means the same line on either side. Old lines a, b and
    // new lines b, a become {0, 1} and {1, 0}. The key includes the line break, so a last line "a"
    // without one differs from "a\n" and shows as removed and added.
    QHash<QStringView, int> ids;
    ids.reserve(oldLines.size() + newLines.size());
    auto idsOf = [&ids](const QList<QStringView>& lines) {
        std::vector<int> out;
        out.reserve(std::size_t(lines.size()));
        for (const QStringView line : lines) {
            auto found = ids.constFind(line);
            // The size is read before the insertion, so new lines get 0, 1, 2 and so on.
            if (found == ids.constEnd())
                found = ids.insert(line, int(ids.size()));
            out.push_back(found.value());
        }
        return out;
    };
    const std::vector<int> a = idsOf(oldLines);
    const std::vector<int> b = idsOf(newLines);

    UnifiedDiff result;
    const std::vector<EditRun> script = shortestEditScript(a, b, {stop, 0});
    // The pairer must know at construction whether full comparison is too costly and how many
    // removed lines will come, so the script is walked once beforehand using lengths alone.
    LinePairer::Cost cost;
    {
        qsizetype oldAt = 0, newAt = 0;
        for (const EditRun& run : script) {
            for (int n = 0; n < run.count; ++n) {
                if (run.op == EditRun::Op::Equal) {
                    ++oldAt;
                    ++newAt;
                } else if (run.op == EditRun::Op::Remove) {
                    cost.removed(lengthWithoutBreak(oldLines[oldAt++]));
                } else {
                    cost.added(lengthWithoutBreak(newLines[newAt++]));
                }
            }
        }
    }
    LinePairer pairer(cost.tooCostly(), int(cost.removedCount()));
    // Pairing answers with an index among removed lines, and this turns it into a position in the
    // output. Positions are kept rather than pointers because the list may reallocate as it grows.
    std::vector<qsizetype> removedAt; // the output position of each removed line, in order

    QList<DiffLine> lines;
    lines.reserve(oldLines.size() + newLines.size() - qsizetype(std::min(a.size(), b.size())) / 2);
    int oldNumber = 1, newNumber = 1;
    qsizetype i = 0, j = 0;
    // The current stretch of changes: where its removed lines start among all removed ones, how many it has,
    // and how many lines it has added so far.
    int stretchRemovedStart = 0, stretchRemoved = 0, stretchAdded = 0;
    for (const EditRun& run : script) {
        if (run.op == EditRun::Op::Equal) {
            // Unchanged lines end a stretch. The next removed line will get this index, so the
            // following stretch starts there.
            stretchRemovedStart = int(removedAt.size());
            stretchRemoved = stretchAdded = 0;
        } else if (run.op == EditRun::Op::Remove) {
            stretchRemoved += run.count;
        }
        for (int n = 0; n < run.count; ++n) {
            // Each line may be scored against many long ones: a stop is seen before the next.
            if (stopped()) {
                result.cancelled = true;
                return result;
            }
            DiffLine line;
            switch (run.op) {
            case EditRun::Op::Equal:
                line.content = withoutBreak(oldLines[i++]);
                ++j;
                line.oldLineNumber = oldNumber++;
                line.newLineNumber = newNumber++;
                lines.append(std::move(line));
                break;
            case EditRun::Op::Remove: {
                line.type = DiffLine::Type::Remove;
                line.content = withoutBreak(oldLines[i++]);
                line.oldLineNumber = oldNumber++;
                // Registering with the pairer and recording the position must go together, in the
                // same order, or a partner index would lead to another line. The position is taken
                // before the append, when the size is still this line's index.
                pairer.addRemoved(line.content);
                removedAt.push_back(lines.size());
                lines.append(std::move(line));
                ++result.deletions;
                break;
            }
            case EditRun::Op::Add: {
                line.type = DiffLine::Type::Add;
                line.content = withoutBreak(newLines[j++]);
                line.newLineNumber = newNumber++;
                ++result.additions;
                const int inPlace = stretchAdded < stretchRemoved ? stretchRemovedStart + stretchAdded
                                    : stretchRemoved > 0          ? stretchRemovedStart + stretchRemoved - 1
                                                                  : -1;
                ++stretchAdded;
                const int partner = pairer.pairAdded(line.content, inPlace);
                if (partner >= 0) {
                    // This reference is valid just until the next append to the list, so the
                    // tokens are stored before the added line goes in.
                    DiffLine& removed = lines[removedAt[std::size_t(partner)]];
                    const QList<DiffToken> parts = diffWordsWithSpace(removed.content, line.content);
                    QList<DiffToken> removedTokens, addedTokens;
                    removedTokens.reserve(parts.size());
                    addedTokens.reserve(parts.size());
                    // Kept pieces go to both sides, so each side's tokens join up to its own line.
                    // For "a b" and "a c" the removed line gets "a ", "b" and the added line "a ",
                    // "c".
                    for (const DiffToken& part : parts) {
                        if (!part.added)
                            removedTokens.append(part);
                        if (!part.removed)
                            addedTokens.append(part);
                    }
                    removed.tokens = std::move(removedTokens);
                    line.tokens = std::move(addedTokens);
                }
                lines.append(std::move(line));
                break;
            }
            }
        }
    }
    // Catches a stop that came during the last line, or before a script without lines, which the
    // check inside the loop cannot see. A cancelled result has no hunks, though its counts may
    // already be partly filled.
    if (stopped()) {
        result.cancelled = true;
        return result;
    }
    result.hunks = groupIntoHunks(lines, contextLines);
    return result;
}

} // namespace tandry
