/*
 * Parses markdown into a block, cuts it with blockPieces and checks that the pieces put together
 * again give the same block. Small blocks must stay one piece. A huge text line and a huge code
 * block are built in loops, cut, and then rebuilt span by span or line by line. Along the way the
 * pieces' position fields are compared with counts the tests keep themselves.
 */
#include "markdown/block_pieces.h"
#include "markdown/blocks.h"
#include "markdown/code_tokens.h"

#include <QTest>

using namespace tandry::markdown;

namespace {

// One entry a letter, so that a span cut in two compares equal to the uncut one: a bold "ab" gives
// "100 " twice, whether it comes as one span or as "a" and "b".
QStringList styleOfEachLetter(const Spans& spans) {
    QStringList out;
    for (const Span& s : spans) {
        const QString style = QStringLiteral("%1%2%3 %4").arg(s.bold).arg(s.italic).arg(s.code).arg(s.url);
        for (qsizetype i = 0; i < s.text.size(); ++i)
            out.append(style);
    }
    return out;
}

} // namespace

class TestBlockPieces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ordinaryBlocksAreOnePiece() {
        for (const Block& block :
             parseMarkdown(u"# Title\nA **line** of text\n```ts\nlet a = 1\n```\n- item")) {
            const QList<BlockPiece> pieces = blockPieces(block);
            QCOMPARE(pieces.size(), 1);
            QCOMPARE(pieces[0].block, block);
        }
    }

    // A line of a few hundred kilobytes: pieces cut after blanks, a span cut in two keeps its style and link,
    // and the pieces' spans read in order are the line's.
    void aHugeLineIsCutAfterBlanks() {
        QString line;
        for (int i = 0; line.size() < 300 * 1024; ++i)
            line += QStringLiteral("word %1 **bold %1 words** and [a link](https://x.io/%1) ").arg(i);
        const Block block = parseMarkdown(line).value(0);
        const QList<BlockPiece> pieces = blockPieces(block);
        QVERIFY(pieces.size() >= spansText(block.content).size() / (2 * kPieceChars));
        QVERIFY(pieces.size() > 20);
        Spans joined;
        for (int p = 0; p < pieces.size(); ++p) {
            QCOMPARE(pieces[p].index, p);
            QCOMPARE(pieces[p].count, pieces.size());
            const QString text = spansText(pieces[p].block.content);
            QVERIFY(text.size() <= 2 * kPieceChars);
            // The last piece is left out: it ends where the text does, not at a cut.
            if (p + 1 < pieces.size())
                QVERIFY2(text.endsWith(u' '), qPrintable(text.right(20)));
            joined.append(pieces[p].block.content);
        }
        // Every letter keeps its styles and link.
        QCOMPARE(styleOfEachLetter(joined), styleOfEachLetter(block.content));
    }

    // Thousands of lines of code: pieces of whole lines that, joined by line breaks, are the code.
    void aHugeCodeBlockIsCutBetweenLines() {
        QString code;
        for (int i = 0; i < 5000; ++i) {
            if (i % 300 == 0)
                code +=
                    QStringLiteral("function part%1() {\n").arg(i); // left open: later pieces start inside
            // The line for i = 1234 gets 80 more letters: 32 + 80 = 112 characters, the width each
            // piece must report, whichever lines it holds itself.
            code += QStringLiteral("const value%1 = compute(%1);%2\n")
                        .arg(i)
                        .arg(i == 1234 ? QString(80, u'x') : QString());
        }
        const Block block = parseMarkdown(QStringLiteral("```ts\n") + code + QStringLiteral("```")).value(0);
        const QList<BlockPiece> pieces = blockPieces(block);
        QVERIFY(pieces.size() >= 5000 / kPieceLines);
        QStringList texts;
        int line = 0;
        for (const BlockPiece& piece : pieces) {
            QCOMPARE(piece.firstLine, line);
            QCOMPARE(piece.block.get().language, QStringLiteral("ts"));
            QCOMPARE(piece.widestLine, int(QStringLiteral("const value1234 = compute(1234);").size() + 80));
            // Compared before this piece's code joins texts, so that it covers just the brackets
            // left open by the pieces before it.
            QCOMPARE(piece.openBrackets, bracketsOpenAfter(texts.join(u'\n')));
            texts << piece.block.get().code;
            // Line breaks plus one, as the break between two pieces belongs to neither.
            line += int(piece.block.get().code.count(u'\n')) + 1;
        }
        QCOMPARE(texts.join(u'\n'), block.get().code);
    }
};

QTEST_APPLESS_MAIN(TestBlockPieces)
#include "test_block_pieces.moc"
