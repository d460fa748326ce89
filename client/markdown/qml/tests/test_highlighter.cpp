#include "markdownformat.h"
#include "simplesyntaxhighlighter.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using namespace tandry;

namespace {

// The colour drawn at a position of a line of the document, or an invalid colour for default text.
QColor colourAt(QTextDocument& doc, int line, int column) {
    const QTextBlock block = doc.findBlockByNumber(line);
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (column >= range.start && column < range.start + range.length)
            return range.format.foreground().color();
    }
    return {};
}

QVariantMap palette() {
    QVariantMap colours;
    const QStringList keys{"syntaxKeyword",  "syntaxString",   "syntaxNumber",   "syntaxFunction",
                           "syntaxComment",  "syntaxDefault",  "syntaxBracket1", "syntaxBracket2",
                           "syntaxBracket3", "syntaxBracket4", "syntaxBracket5"};
    for (int i = 0; i < keys.size(); ++i)
        colours[keys[i]] = QColor::fromRgb(10 * (i + 1), 0, 0);
    return colours;
}

} // namespace

class TestHighlighter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coloursLinesWithLevelsFromTheWholeCode() {
        const QVariantMap colours = palette();
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("#include <x>\nf((a)) // done\n"));
        SimpleSyntaxHighlighter highlighter;
        highlighter.setColors(colours);
        highlighter.setLanguage(QStringLiteral("c"));
        highlighter.attach(&doc);
        QCoreApplication::processEvents(); // the first colouring is deferred to the event loop

        QCOMPARE(colourAt(doc, 0, 3), colours["syntaxComment"].value<QColor>());  // preprocessor line
        QCOMPARE(colourAt(doc, 1, 0), colours["syntaxFunction"].value<QColor>()); // f
        QCOMPARE(colourAt(doc, 1, 1), colours["syntaxBracket1"].value<QColor>()); // outer (
        QCOMPARE(colourAt(doc, 1, 2), colours["syntaxBracket2"].value<QColor>()); // inner (
        QCOMPARE(colourAt(doc, 1, 4), colours["syntaxBracket2"].value<QColor>()); // inner )
        QCOMPARE(colourAt(doc, 1, 8), colours["syntaxComment"].value<QColor>());  // // done

        // A new text is tokenized again before it is coloured: a bracket opened on an earlier line counts.
        doc.setPlainText(QStringLiteral("{\n  g(1)\n}"));
        QCOMPARE(colourAt(doc, 1, 3), colours["syntaxBracket2"].value<QColor>());
        QCOMPARE(colourAt(doc, 1, 4), colours["syntaxNumber"].value<QColor>());

        // So does an edit: closing the brace before the call makes it the first level.
        QTextCursor(doc.findBlockByNumber(1)).insertText(QStringLiteral("}"));
        QCOMPARE(colourAt(doc, 1, 4), colours["syntaxBracket1"].value<QColor>());
    }

    void bracketColoursCycleThroughFive() {
        QCOMPARE(SimpleSyntaxHighlighter::colorKey(markdown::TokenType::Bracket, 5),
                 QStringLiteral("syntaxBracket5"));
        QCOMPARE(SimpleSyntaxHighlighter::colorKey(markdown::TokenType::Bracket, 6),
                 QStringLiteral("syntaxBracket1"));
        QCOMPARE(SimpleSyntaxHighlighter::colorKey(markdown::TokenType::Import, 0),
                 QStringLiteral("syntaxKeyword"));
        QCOMPARE(SimpleSyntaxHighlighter::colorKey(markdown::TokenType::Property, 0),
                 QStringLiteral("syntaxDefault"));
    }

    void spansBecomeEscapedRichText() {
        const QVariantList spans{
            QVariantMap{{"text", "<b>x</b> & y"}},
            QVariantMap{{"text", "site"}, {"url", "https://a.io/?q=\"1\""}, {"bold", true}},
            QVariantMap{{"text", "a<b"}, {"code", true}},
        };
        const QString html = spansHtml(spans, QColor("#0000ff"), true, QColor("#eeeeee"), "IBM Plex Mono");
        QVERIFY(html.contains(QStringLiteral(">&lt;b&gt;x&lt;/b&gt; &amp; y")));
        QVERIFY(html.contains(QStringLiteral("href=\"https://a.io/?q=&quot;1&quot;\"")));
        QVERIFY(html.contains(QStringLiteral("text-decoration:underline")));
        QVERIFY(!html.contains(QStringLiteral("font-weight:600;\">site"))); // links keep the regular weight
        QVERIFY(html.contains(QStringLiteral("a&lt;b")));

        QTextDocument doc;
        doc.setHtml(html);
        QCOMPARE(doc.toPlainText().replace(QChar::Nbsp, u' '), QStringLiteral("<b>x</b> & ysite a<b "));
    }

    // Runs of blanks and tabs in plain, styled, linked and code spans reach the drawn text as written.
    void spansKeepTheirBlanks() {
        const QVariantList spans{
            QVariantMap{{"text", "run  "}},
            QVariantMap{{"text", "git  log"}, {"code", true}},
            QVariantMap{{"text", "  then\tthis"}, {"bold", true}},
            QVariantMap{{"text", "a   b"}, {"italic", true}},
            QVariantMap{{"text", "see  here"}, {"url", "https://a.io"}},
        };
        QTextDocument doc;
        doc.setHtml(spansHtml(spans, QColor("#0000ff"), false, QColor("#eeeeee"), "IBM Plex Mono"));
        QCOMPARE(doc.toRawText().replace(QChar::Nbsp, u'_'),
                 QStringLiteral("run  _git  log_  then\tthisa   bsee  here"));
    }
};

QTEST_MAIN(TestHighlighter)
#include "test_highlighter.moc"
