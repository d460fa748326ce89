// Two texts (split at the first NUL byte) through the whole diff: with unlimited context the hunks must give
// both texts back line for line, and every row must draw.
#include "diff/unified_diff.h"
#include "diff/diff_rows.h"

#include <QString>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QString oldText = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString newText = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));

    const tandry::UnifiedDiff diff = tandry::calculateUnifiedDiff(oldText, newText, 1 << 20);
    QStringList oldLines, newLines;
    for (const auto& hunk : diff.hunks) {
        for (const auto& line : hunk.lines) {
            if (line.type != tandry::DiffLine::Type::Add)
                oldLines << line.content;
            if (line.type != tandry::DiffLine::Type::Remove)
                newLines << line.content;
        }
    }
    auto expected = [](const QString& text) {
        QStringList lines;
        for (const QStringView line : tandry::splitLinesKeepingBreaks(text))
            lines << (line.endsWith(u'\n') ? line.chopped(1) : line).toString();
        return lines;
    };
    if (oldLines != expected(oldText) || newLines != expected(newText))
        std::abort();
    (void)tandry::diffRows(tandry::calculateUnifiedDiff(oldText, newText, 1));
    return 0;
}
