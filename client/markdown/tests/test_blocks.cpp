/*
 * Turns parsed blocks into short texts and compares them with a table of expected ones. The same
 * table drives two tests: one takes a case at a time, the other runs the cases together into one
 * long text. Both also read the text in parts through inParts, which resumes parseMarkdownFrom
 * where the last call stopped, and expect the blocks of a single read. The tests at the end cover
 * the empty text, list numbers too large for 64 bits and the check of image addresses.
 */
#include "describe.h"
#include "markdown/blocks.h"

#include <QTest>

using namespace tandry::markdown;

namespace {

// Blocks written one a line for tables of cases.
QString describe(const Blocks& blocks) {
    QStringList out;
    for (const Block& b : blocks) {
        QString line = blockTypeName(b.type);
        switch (b.type) {
        case BlockType::Header:
            // ::describe is the one for spans from describe.h. Without the colons the name would
            // find the describe for blocks, which hides the global one in this namespace.
            line += QStringLiteral(" %1: %2").arg(b.level).arg(::describe(b.content));
            break;
        case BlockType::Text:
            line += QStringLiteral(": ") + ::describe(b.content);
            break;
        case BlockType::CodeBlock:
            // Both values go into one arg call, so a "%2" inside the language is not taken for a
            // place to fill.
            line += QStringLiteral(" %1: %2").arg(
                b.get().hasLanguage ? b.get().language : QStringLiteral("(none)"), b.get().code);
            break;
        case BlockType::Image:
            line += QStringLiteral(": %1 @ %2").arg(b.get().alt, b.get().src);
            break;
        case BlockType::Options:
            line += QStringLiteral(": ") + b.get().options.join(QStringLiteral(" / "));
            break;
        case BlockType::Blockquote: {
            QStringList lines;
            for (const Spans& l : b.get().lines)
                lines.append(::describe(l));
            // The styled lines come first, then after " = " the quote's plain text, whose lines
            // are split by real breaks: "> first **line**" gives "first |*line*" before the sign
            // and "first line" after it.
            line += QStringLiteral(": ") + lines.join(QStringLiteral(" / ")) + QStringLiteral(" = ") +
                    b.get().quoteText;
            break;
        }
        case BlockType::NumberedList: {
            QStringList items;
            // The number comes from the item and not from its position, so "1. one" followed by
            // "3. three" must show 1 and 3.
            for (const NumberedItem& item : b.get().numbered)
                items.append(QStringLiteral("%1. %2").arg(item.number).arg(::describe(item.spans)));
            line += QStringLiteral(": ") + items.join(QStringLiteral(" / "));
            break;
        }
        case BlockType::List: {
            QStringList items;
            for (const Spans& item : b.get().items)
                items.append(::describe(item));
            line += QStringLiteral(": ") + items.join(QStringLiteral(" / "));
            break;
        }
        case BlockType::Table: {
            // An empty cell leaves a bare comma, so the header "|a||" reads "a,". A row shorter
            // than the header stays short: "|3|" under A,B gives just "3".
            line += QStringLiteral(": ") + b.get().headers.join(u',');
            for (const QStringList& row : b.get().rows)
                line += QStringLiteral(" / ") + row.join(u',');
            break;
        }
        case BlockType::HorizontalRule:
            break;
        }
        out.append(line);
    }
    return out.join(u'\n');
}

// The rules' cases: a name, a text and its blocks.
const QList<std::tuple<const char*, const char*, const char*>>& ruleCases() {
    // Built once, at the first call, and shared by the tests that use it. Where two rules could
    // claim a line, a case settles it: "- x|y" below a table has a bar yet starts a list, and "*
    // item" is italic text rather than a bullet.
    static const QList<std::tuple<const char*, const char*, const char*>> cases{
        // headers
        {"levels 1 to 6", "# One\n###### Six", "header 1: One\nheader 6: Six"},
        {"seven marks is text", "####### Seven", "text: ####### Seven"},
        {"no blank after the marks is text", "#tag", "text: #tag"},
        {"an indented # is text", "  # Not a header", "text: # Not a header"},
        {"header drops bold but keeps the word", "## A **bold** move", "header 2: A |bold| move"},
        // code
        {"fenced code with language", "```ts\nconst a = 1;\n  indented\n```\nafter",
         "code-block ts: const a = 1;\n  indented\ntext: after"},
        {"fence without language", "```\nx\n```", "code-block (none): x"},
        {"fence language is trimmed", "```  py  \nx\n```", "code-block py: x"},
        {"an unclosed fence runs to the end", "```js\nlet a\n\n# not a header",
         "code-block js: let a\n\n# not a header"},
        {"closing fence may be indented", "```\na\n   ```  \nb", "code-block (none): a\ntext: b"},
        {"four backticks do not close", "```\na\n````\nb", "code-block (none): a\n````\nb"},
        {"empty code block", "```\n```", "code-block (none): "},
        // rule, image
        {"rule", "a\n ---  \nb", "text: a\nhorizontal-rule\ntext: b"},
        {"longer dashes are text", "----", "text: ----"},
        {"image on its own line", "![A cat](https://x.io/cat.png)", "image: A cat @ https://x.io/cat.png"},
        {"image inside text is text", "see ![a](b)", "text: see !|[a](b)"},
        // options
        {"options", "<options>\n<option>Yes</option>\n  <option>No, thanks</option> tail\n</options>\nafter",
         "options: Yes / No, thanks\ntext: after"},
        {"only the first option of a line",
         "<options><option>x</option>\n<option>a</option><option>b</option>\n</options>", "options: a"},
        {"empty options draw nothing", "<options>\nnothing here\n</options>\nafter", "text: after"},
        {"unclosed options run to the end", "<options>\n<option>Go</option>\ntext", "options: Go"},
        {"option without closing tag", "<options>\n<option>Go\n</options>", ""},
        // quotes
        {"quote lines", "> first **line**\n>second\n  >  third\nafter",
         "blockquote: first |*line* / second /  third = first line\nsecond\n third\ntext: after"},
        // lists
        {"numbered list keeps its numbers", "1. one\n3. three\n10.\tten",
         "numbered-list: 1. one / 3. three / 10. ten"},
        {"digits without a blank are text", "1.5 litres", "text: 1.5 litres"},
        {"bulleted list", "- a\n  - b *c*\n-d", "list: a / b |_c_\ntext: -d"},
        {"star bullets are italic text", "* item", "text: _ item_"},
        // tables
        {"table", "| A | B |\n|---|:-:|\n| 1 | 2 |\n|3|\nafter", "table: A,B / 1,2 / 3\ntext: after"},
        {"table without outer bars", "a | b\n--|--\nc | d", "table: a,b / c,d"},
        {"rows stop at a dash line", "a|b\n-|-\n- x|y", "table: a,b\nlist: x|y"},
        {"no separator, no table", "a | b\nc | d", "text: a | b\ntext: c | d"},
        {"empty cells kept", "|a||\n|-|-|-|\n|1||", "table: a, / 1,"},
        // text
        {"blank lines give nothing", "\n  \n\t\nword\n", "text: word"},
        {"text is trimmed", "   hi  ", "text: hi"},
    };
    return cases;
}

// A text's blocks read at most `most` at a time.
Blocks inParts(const QString& text, qsizetype most) {
    Blocks blocks;
    qsizetype from = 0;
    // Goes by the position and not by the blocks received, since a read may yield none, as over
    // blank lines at the end.
    while (from < text.size()) {
        BlockRun run = parseMarkdownFrom(text, from, most);
        if (run.next <= from)
            return {}; // never moves on: the caller's comparison shows it
        blocks.append(run.blocks);
        // Positions count from the start of the whole text, not of the part, so next can be passed
        // back unchanged.
        from = run.next;
    }
    return blocks;
}

} // namespace

class TestBlocks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rules_data() {
        // The column names and types must match the QFETCH lines in rules().
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("blocks");
        for (const auto& [name, text, blocks] : ruleCases())
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(blocks);
    }
    void rules() {
        QFETCH(QString, text);
        QFETCH(QString, blocks);
        // The whole read comes first, so a failure here points at a rule, while one in the loop
        // below points at stopping and resuming.
        QCOMPARE(describe(parseMarkdown(text)), blocks);
        // Read a few blocks at a time, as a long reply is, the parts make the same blocks.
        for (qsizetype most : {1, 2, 3})
            QCOMPARE(describe(inParts(text, most)), blocks);
    }

    // Every case of the table in one text, read a few blocks at a time: the same blocks as read whole.
    void partsOfAWholeTextMakeItsBlocks() {
        QString all;
        // The added line break keeps a case's last line apart from the first line of the next.
        for (const auto& [name, text, blocks] : ruleCases())
            all += QString::fromUtf8(text) + u'\n';
        // The cases' own expected blocks do not hold in the joined text: the unclosed js fence,
        // for one, now ends at the fence that opens the next case. So the parts are compared with
        // the whole read instead.
        const QString whole = describe(parseMarkdown(all));
        // With 1 the reading stops after each block; the larger sizes move the stops to other
        // places.
        for (qsizetype most : {1, 2, 5, 17})
            QCOMPARE(describe(inParts(all, most)), whole);
        // Each block is read again alone from where the parse says it begins.
        const BlockRun run = parseMarkdownFrom(all, 0, std::numeric_limits<qsizetype>::max());
        // starts runs beside blocks, with starts[k] the position of blocks[k], so the loop below
        // needs the two to be equally long.
        QCOMPARE(run.starts.size(), run.blocks.size());
        QCOMPARE(run.next, all.size());
        // Reading one block from starts[k] must give the same result without anything from the
        // text before it.
        for (qsizetype k = 0; k < run.blocks.size(); ++k)
            QCOMPARE(describe(parseMarkdownFrom(all, run.starts[k], 1).blocks), describe({run.blocks[k]}));
    }

    void anEmptyTextHasNoBlocks() { QVERIFY(parseMarkdown(u"").isEmpty()); }

    void hugeListNumbersDoNotOverflow() {
        const Blocks blocks = parseMarkdown(u"123456789012345678901234567890. x");
        QCOMPARE(blocks.size(), 1);
        // The 30 digits are far past the largest qint64, 9223372036854775807, which has 19. The
        // number must stop at that limit instead of wrapping round.
        QCOMPARE(blocks[0].get().numbered[0].number, std::numeric_limits<qint64>::max());
    }

    // Only inline and remote web images are ever loaded; local files and other schemes draw nothing.
    void shownImageAddresses() {
        for (const char* src :
             {"data:image/png;base64,AAAA", "http://example.com/a.png", "https://example.com/a.png"})
            QVERIFY2(isShownImageAddress(QString::fromUtf8(src)), src);
        // A blank before https is enough to refuse an address, so the match must begin at its
        // first character. Paths without a scheme and the empty address are refused too.
        for (const char* src : {"file:///etc/passwd", "javascript:alert(1)", "/tmp/a.png", "a.png",
                                "qrc:/x.png", "ftp://example.com/a.png", " https://example.com/a.png", ""})
            QVERIFY2(!isShownImageAddress(QString::fromUtf8(src)), src);
    }
};

QTEST_APPLESS_MAIN(TestBlocks)
#include "test_blocks.moc"
