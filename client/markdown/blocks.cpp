/*
 * Turns text into a list of blocks in one pass over its lines. Each turn of the loop in
 * parseMarkdownFrom looks at one line, tries the block kinds in a fixed order and lets the first
 * that fits take as many lines as belong to it. Inline text goes to parseMarkdownSpans. The lines
 * are views into the caller's text, which must stay alive during the parse. Reported offsets count
 * from the start of the whole text, so a caller can continue at `next`.
 */
#include "markdown/blocks.h"

#include "markdown/spans.h"

#include <limits>
#include <vector>

namespace tandry::markdown {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// "#" x 1..6 then a blank at the very start of the untrimmed line: the level, else 0.
int headerLevel(QStringView line) {
    int count = 0;
    while (count < line.size() && line[count] == u'#')
        ++count;
    // A line of nothing but "#" has no blank after the marks and is no header; the size test also
    // guards the index below.
    if (count == 0 || count > 6 || count >= line.size())
        return 0;
    return (line[count] == u' ' || line[count] == u'\t') ? count : 0;
}

// "![alt](src)" filling the whole line.
bool parseImage(QStringView line, QString& alt, QString& src) {
    if (!line.startsWith(u"![") || !line.endsWith(u')'))
        return false;
    const qsizetype close = line.indexOf(u']', 2);
    if (close < 0 || close + 1 >= line.size() || line[close + 1] != u'(')
        return false;
    // The 3 left out are "](" and the closing ")": in "![a](b)" the "]" is at 3 and the size is 7,
    // so one character from 5 on remains.
    const QStringView address = line.mid(close + 2, line.size() - close - 3);
    if (address.contains(u')'))
        return false;
    alt = line.mid(2, close - 2).toString();
    src = address.toString();
    return true;
}

// Digits, ".", one white-space character: the prefix's length, else 0.
qsizetype numberedPrefix(QStringView line) {
    qsizetype i = 0;
    while (i < line.size() && isDigit(line[i]))
        ++i;
    // "12. x" gives 4, the two digits plus the dot and the blank. A trimmed "12." has nothing
    // after the dot and is no list item.
    if (i == 0 || i + 1 >= line.size() || line[i] != u'.' || !line[i + 1].isSpace())
        return 0;
    return i + 2;
}

qint64 numberOf(QStringView digits) {
    qint64 n = 0;
    for (QChar c : digits) {
        // Tested before the multiplication, so n * 10 + 9 can't overflow; a longer number ends as
        // the largest qint64.
        if (n > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::numeric_limits<qint64>::max();
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// An optional "|", then one or more of white space, "-", "|" and ":", then an optional "|".
bool isTableSeparator(QStringView line) {
    // Without this test an empty line would pass the loop and make a table of any line with a "|"
    // above it.
    if (line.isEmpty())
        return false;
    for (QChar c : line) {
        if (!(c.isSpace() || c == u'-' || c == u'|' || c == u':'))
            return false;
    }
    return true;
}

// The text of the first "<option>...</option>" pair of a line.
bool optionOf(QStringView line, QString& option) {
    static const QString open = QStringLiteral("<option>");
    static const QString close = QStringLiteral("</option>");
    const qsizetype start = line.indexOf(open);
    if (start < 0)
        return false;
    const qsizetype end = line.indexOf(close, start + open.size());
    if (end < 0)
        return false;
    option = line.mid(start + open.size(), end - start - open.size()).toString();
    return true;
}

QStringView stripQuoteMark(QStringView trimmed) {
    QStringView rest = trimmed.mid(1);
    // Only one blank belongs to the mark; further ones stay part of the quoted text.
    if (!rest.isEmpty() && rest.front().isSpace())
        rest = rest.mid(1);
    return rest;
}

} // namespace

QStringList splitTableCells(QStringView line) {
    QStringView body = line.trimmed();
    if (body.startsWith(u'|'))
        body = body.mid(1);
    if (body.endsWith(u'|'))
        body = body.chopped(1);
    QStringList cells;
    cells.reserve(body.count(u'|') + 1);
    qsizetype from = 0;
    // An empty part still makes a cell, so "| a || b |" gives "a", "" and "b" and the columns keep
    // their places. A line without a bar between cells gives one cell.
    while (true) {
        const qsizetype bar = body.indexOf(u'|', from);
        cells.append(body.mid(from, (bar < 0 ? body.size() : bar) - from).trimmed().toString());
        if (bar < 0)
            break;
        from = bar + 1;
    }
    return cells;
}

bool isShownImageAddress(QStringView src) {
    // The comparison is case-sensitive, so only lower-case schemes pass.
    return src.startsWith(u"data:") || src.startsWith(u"http://") || src.startsWith(u"https://");
}

namespace {

// The text's lines, split only as far as the parser has asked: a parse that stops early has not scanned the
// rest.
class Lines {
public:
    explicit Lines(QStringView text)
        : m_text(text) {}

    // Whether the text has a line `i`.
    bool has(qsizetype i) {
        // m_next may equal the text's size, which gives an empty last line after a final line
        // break and one empty line for an empty text. After the last line it is size + 1, and the
        // loop stops for good.
        while (qsizetype(m_lines.size()) <= i && m_next <= m_text.size()) {
            const qsizetype end = m_text.indexOf(u'\n', m_next);
            const qsizetype stop = end < 0 ? m_text.size() : end;
            m_lines.push_back(m_text.mid(m_next, stop - m_next));
            m_next = stop + 1;
        }
        return i < qsizetype(m_lines.size());
    }
    // Needs a has(i) that returned true before it, since it neither scans further nor checks the
    // index.
    QStringView operator[](qsizetype i) const { return m_lines[size_t(i)]; }
    // Where line `i` starts in the text, or the text's end past its last line.
    qsizetype startOf(qsizetype i) {
        // The views point into m_text, so the distance between the two pointers is the line's
        // offset.
        return has(i) ? m_lines[size_t(i)].data() - m_text.data() : m_text.size();
    }

private:
    QStringView m_text;
    std::vector<QStringView> m_lines;
    qsizetype m_next = 0;
};

} // namespace

Blocks parseMarkdown(QStringView text) {
    return parseMarkdownFrom(text, 0, std::numeric_limits<qsizetype>::max()).blocks;
}

// Reads blocks from offset `from` until the text ends or `maxBlocks` are made. The number of lines
// a kind takes differs, so each branch moves `i` past its own lines before it continues.
BlockRun parseMarkdownFrom(QStringView whole, qsizetype from, qsizetype maxBlocks) {
    // Every block is read from its first line on, so the rest of a text parses the same alone.
    const QStringView text = whole.mid(from);
    Lines lines(text);
    const auto has = [&lines](qsizetype i) {
        return lines.has(i);
    };

    BlockRun run;
    Blocks& blocks = run.blocks;
    qsizetype i = 0;
    qsizetype blockStart = 0;
    // Where the block made by the last turn began (empty lines make none).
    const auto noteStart = [&] {
        // A turn adds one block at most, so one missing start is all there can be. It has to run
        // before blockStart is set for the new line.
        if (run.starts.size() < blocks.size())
            run.starts.append(from + blockStart);
    };
    // The limit is tested first, so a full run leaves the loop without looking for another line.
    while (blocks.size() < maxBlocks && has(i)) {
        noteStart();
        blockStart = lines.startOf(i);
        const QStringView raw = lines[i];
        // Takes the raw line, so an indented "#" is not a header. For "## Title" the level is 2,
        // and mid(3) drops the marks and the blank.
        if (const int level = headerLevel(raw)) {
            Block block;
            block.type = BlockType::Header;
            block.level = level;
            block.content = parseMarkdownSpans(raw.mid(level + 1).trimmed(), SpanMode::Header);
            blocks.append(std::move(block));
            ++i;
            continue;
        }
        const QStringView line = raw.trimmed();
        if (line.startsWith(u"```")) {
            Block block;
            block.type = BlockType::CodeBlock;
            block.edit().language = line.mid(3).trimmed().toString();
            block.edit().hasLanguage = !block.edit().language.isEmpty();
            qsizetype end = i + 1;
            // Only a line of exactly three backticks closes the block; one with a language after
            // them is still code. Without a closing line the code runs to the end of the text.
            while (has(end) && lines[end].trimmed() != u"```")
                ++end;
            if (end > i + 1) {
                // Cut from the text in one go, from the start of the first inner line to the end
                // of the last, so indentation and inner line breaks stay as typed and the break
                // before the closing fence is left out.
                const qsizetype from = lines[i + 1].data() - text.data();
                const qsizetype to = lines[end - 1].data() + lines[end - 1].size() - text.data();
                block.edit().code = text.mid(from, to - from).toString();
            }
            blocks.append(std::move(block));
            i = end + 1;
            continue;
        }
        if (line == u"---") {
            Block block;
            block.type = BlockType::HorizontalRule;
            blocks.append(std::move(block));
            ++i;
            continue;
        }
        {
            QString alt, src;
            if (parseImage(line, alt, src)) {
                Block block;
                block.type = BlockType::Image;
                block.edit().alt = std::move(alt);
                block.edit().src = std::move(src);
                blocks.append(std::move(block));
                ++i;
                continue;
            }
        }
        if (line.startsWith(u"<options>")) {
            Block block;
            block.type = BlockType::Options;
            ++i;
            // Lines without a full option pair are skipped, and an unclosed list reads to the end
            // of the text.
            while (has(i) && lines[i].trimmed() != u"</options>") {
                QString option;
                if (optionOf(lines[i], option))
                    block.edit().options.append(std::move(option));
                ++i;
            }
            ++i; // the closing tag
            // The lines are used up even if no option was found; such a list makes no block and
            // gets no start.
            if (!block.edit().options.isEmpty())
                blocks.append(std::move(block));
            continue;
        }
        if (line.startsWith(u'>')) {
            Block block;
            block.type = BlockType::Blockquote;
            QString plain;
            while (has(i)) {
                const QStringView quoted = lines[i].trimmed();
                if (!quoted.startsWith(u'>'))
                    break;
                Spans spans = parseMarkdownSpans(stripQuoteMark(quoted));
                // Asks for earlier lines and not for earlier text, so an empty quoted line still
                // adds its line break.
                if (!block.edit().lines.isEmpty())
                    plain += u'\n';
                for (const Span& s : spans)
                    plain += s.text;
                block.edit().lines.append(std::move(spans));
                ++i;
            }
            block.edit().quoteText = plain.trimmed();
            blocks.append(std::move(block));
            continue;
        }
        if (numberedPrefix(line) > 0) {
            Block block;
            block.type = BlockType::NumberedList;
            while (has(i)) {
                const QStringView item = lines[i].trimmed();
                const qsizetype prefix = numberedPrefix(item);
                if (prefix == 0)
                    break;
                // The prefix is the digits plus two characters, so cutting two leaves the number.
                // Items keep the numbers they were typed with: "3." and "7." stay 3 and 7.
                block.edit().numbered.append(
                    {numberOf(item.left(prefix - 2)), parseMarkdownSpans(item.mid(prefix))});
                ++i;
            }
            blocks.append(std::move(block));
            continue;
        }
        if (line.startsWith(u"- ")) {
            Block block;
            block.type = BlockType::List;
            while (has(i)) {
                const QStringView item = lines[i].trimmed();
                if (!item.startsWith(u"- "))
                    break;
                block.edit().items.append(parseMarkdownSpans(item.mid(2)));
                ++i;
            }
            blocks.append(std::move(block));
            continue;
        }
        // has(i + 1) must come before lines[i + 1]. Lists and quotes are tested earlier, so "- a |
        // b" is a list item even above a separator line.
        if (line.contains(u'|') && has(i + 1) && isTableSeparator(lines[i + 1].trimmed())) {
            Block block;
            block.type = BlockType::Table;
            block.edit().headers = splitTableCells(line);
            i += 2;
            while (has(i)) {
                const QStringView row = lines[i].trimmed();
                // A row that starts with "-" ends the table, so a list right below it stays a list
                // even with a "|" in its first item.
                if (!row.contains(u'|') || row.startsWith(u'-'))
                    break;
                block.edit().rows.append(splitTableCells(row));
                ++i;
            }
            blocks.append(std::move(block));
            continue;
        }
        if (!line.isEmpty()) {
            Block block;
            block.type = BlockType::Text;
            block.content = parseMarkdownSpans(line);
            blocks.append(std::move(block));
        }
        ++i;
    }
    // The loop notes a start one turn late, so the last block's start is still to be added here.
    noteStart();
    // Counted from the start of the whole text. For "a", an empty line and "b" with a limit of 1,
    // `next` is 2, the empty line; the run from there skips it and reports 3 as the start of "b".
    run.next = from + std::min(lines.startOf(i), text.size());
    return run;
}

} // namespace tandry::markdown
