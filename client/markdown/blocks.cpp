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
    if (i == 0 || i + 1 >= line.size() || line[i] != u'.' || !line[i + 1].isSpace())
        return 0;
    return i + 2;
}

qint64 numberOf(QStringView digits) {
    qint64 n = 0;
    for (QChar c : digits) {
        if (n > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::numeric_limits<qint64>::max();
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// An optional "|", then one or more of white space, "-", "|" and ":", then an optional "|".
bool isTableSeparator(QStringView line) {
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
    return src.startsWith(u"data:") || src.startsWith(u"http://") || src.startsWith(u"https://");
}

Blocks parseMarkdown(QStringView text) {
    std::vector<QStringView> lines;
    lines.reserve(size_t(text.size() / 32 + 1));
    for (QStringView line : text.tokenize(u'\n'))
        lines.push_back(line);
    const qsizetype count = qsizetype(lines.size());

    Blocks blocks;
    blocks.reserve(count / 2 + 1); // untouched room costs nothing; growing a list of blocks costs copies
    qsizetype i = 0;
    while (i < count) {
        const QStringView raw = lines[i];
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
            while (end < count && lines[end].trimmed() != u"```")
                ++end;
            if (end > i + 1) {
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
            while (i < count && lines[i].trimmed() != u"</options>") {
                QString option;
                if (optionOf(lines[i], option))
                    block.edit().options.append(std::move(option));
                ++i;
            }
            ++i; // the closing tag
            if (!block.edit().options.isEmpty())
                blocks.append(std::move(block));
            continue;
        }
        if (line.startsWith(u'>')) {
            Block block;
            block.type = BlockType::Blockquote;
            QString plain;
            while (i < count) {
                const QStringView quoted = lines[i].trimmed();
                if (!quoted.startsWith(u'>'))
                    break;
                Spans spans = parseMarkdownSpans(stripQuoteMark(quoted));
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
            while (i < count) {
                const QStringView item = lines[i].trimmed();
                const qsizetype prefix = numberedPrefix(item);
                if (prefix == 0)
                    break;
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
            while (i < count) {
                const QStringView item = lines[i].trimmed();
                if (!item.startsWith(u"- "))
                    break;
                block.edit().items.append(parseMarkdownSpans(item.mid(2)));
                ++i;
            }
            blocks.append(std::move(block));
            continue;
        }
        if (line.contains(u'|') && i + 1 < count && isTableSeparator(lines[i + 1].trimmed())) {
            Block block;
            block.type = BlockType::Table;
            block.edit().headers = splitTableCells(line);
            i += 2;
            while (i < count) {
                const QStringView row = lines[i].trimmed();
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
    return blocks;
}

} // namespace tandry::markdown
