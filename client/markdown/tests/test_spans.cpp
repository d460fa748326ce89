/*
 * Checks how a line of markdown is split into styled spans and how addresses in plain text become
 * links. Expected results are written in the short form of describe(), so one row shows the text,
 * style and address of its spans together. The first table goes through parseMarkdownSpans, which
 * handles the style marks, in normal or header mode. The second calls detectLinks directly, with
 * no marks involved, and the last test gives it a style to pass on.
 */
#include "describe.h"
#include "markdown/spans.h"

#include <QTest>

using namespace tandry::markdown;

class TestSpans : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In "***x***" the bold mark is taken first and closes at the next two stars. The bold text is
    // therefore "*x", written "**x*" in the short form, and the star left over adds no span.
    void markers_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("spans");
        // line, header mode, expected spans
        const QList<std::tuple<const char*, const char*, bool, const char*>> cases{
            {"plain", "just words", false, "just words"},
            {"bold", "a **b** c", false, "a |*b*| c"},
            {"unclosed bold runs to the end", "a **b c", false, "a |*b c*"},
            {"italic", "an *idea* here", false, "an |_idea_| here"},
            {"unclosed italic", "x *y", false, "x |_y_"},
            {"bold before italic at one place", "***x***", false, "**x*"},
            {"empty bold gives nothing", "a****b", false, "a|b"},
            {"code", "run `make -j4` now", false, "run |`make -j4`| now"},
            {"code keeps stars", "`a*b*`", false, "`a*b*`"},
            {"unclosed code", "`open", false, "`open`"},
            {"link with address", "see [docs](https://x.org/a) ok", false,
             "see |[docs](https://x.org/a)| ok"},
            {"bracketed text without address", "[note] here", false, "[note]| here"},
            {"empty brackets are text", "[] x", false, "[] x"},
            {"unclosed bracket is text", "a [b", false, "a [b"},
            {"link text is not link-detected", "[example.com](https://a.io)", false,
             "[example.com](https://a.io)"},
            {"bold text is link-detected", "**see example.com**", false,
             "*see *|*[example.com](https://example.com)*"},
            {"header mode drops styles", "The **bold** word", true, "The |bold| word"},
            {"header mode keeps code", "Use `x`", true, "Use |`x`"},
            {"earliest marker wins", "`a **b` c**", false, "`a **b`| c"},
        };
        for (const auto& [name, line, header, spans] : cases)
            QTest::newRow(name) << QString::fromUtf8(line) << header << QString::fromUtf8(spans);
    }
    void markers() {
        QFETCH(QString, line);
        QFETCH(bool, header);
        QFETCH(QString, spans);
        // Header mode drops the bold style but still splits at its marks, so "The **bold** word"
        // gives three plain spans. Code keeps its style in both modes.
        QCOMPARE(describe(parseMarkdownSpans(line, header ? SpanMode::Header : SpanMode::Normal)), spans);
    }

    void links_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spans");
        const QList<std::tuple<const char*, const char*, const char*>> cases{
            {"https address", "go to https://example.com/a?b=1 now",
             "go to |[https://example.com/a?b=1](https://example.com/a?b=1)| now"},
            {"trailing dot stays text", "Open https://x.dev.", "Open |[https://x.dev](https://x.dev)|."},
            {"trailing run of punctuation", "(see http://a.b/c)!?", "(see |[http://a.b/c](http://a.b/c)|)!?"},
            {"scheme in capitals keeps its address", "HTTPS://A.IO", "[HTTPS://A.IO](HTTPS://A.IO)"},
            {"www gets https", "www.foo.bar/x", "[www.foo.bar/x](https://www.foo.bar/x)"},
            {"bare domain with path and dot", "Docs at docs.example.com/guide.",
             "Docs at |[docs.example.com/guide](https://docs.example.com/guide)|."},
            {"bare domain without dot", "visit tandry.app today",
             "visit |[tandry.app](https://tandry.app)| today"},
            {"bare domain in capitals", "SEE GITHUB.COM", "SEE |[GITHUB.COM](https://GITHUB.COM)"},
            {"e-mail domain is not linked", "mail me@example.com please", "mail me@example.com please"},
            {"unlisted suffix is not linked", "run ./install.sh first", "run ./install.sh first"},
            {"file name x.sh", "x.sh", "x.sh"},
            {"domain after a dot or slash or dash", "a.example.com/b -c.io",
             "[a.example.com/b](https://a.example.com/b)| -c.io"},
            {"listed domain must be a whole word", "data.company", "data.company"},
            {"domain before a dash", "foo.co-op", "[foo.co](https://foo.co)|-op"},
            {"longest domain chain wins", "a.b.com.io", "[a.b.com.io](https://a.b.com.io)"},
            {"nothing but punctuation after scheme", "http://.", "[http://](http://)|."},
            {"stops at angle brackets", "<https://a.io>", "<|[https://a.io](https://a.io)|>"},
            {"two links", "a.io and b.io", "[a.io](https://a.io)| and |[b.io](https://b.io)"},
            {"scheme alone is text", "http:// x", "http:// x"},
        };
        for (const auto& [name, text, spans] : cases)
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(spans);
    }
    void links() {
        QFETCH(QString, text);
        QFETCH(QString, spans);
        Spans out;
        // The second argument is the style the pieces start from; a bare Span{} gives unstyled
        // text and links.
        detectLinks(text, Span{}, out);
        QCOMPARE(describe(out), spans);
        // Nothing is lost or reordered.
        QCOMPARE(spansText(out), text);
    }

    void linksKeepThePiecesStyles() {
        Span italic;
        italic.italic = true;
        Spans out;
        detectLinks(u"at x.io", italic, out);
        // Both pieces are italic: the text before the link and the link itself take the style of
        // the span passed in.
        QCOMPARE(describe(out), QStringLiteral("_at _|_[x.io](https://x.io)_"));
    }
};

// The tests need no application object, so this main does not create one.
QTEST_APPLESS_MAIN(TestSpans)
#include "test_spans.moc"
