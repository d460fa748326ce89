/*
 * Checks how splitContent cuts a message into text, mention and link spans, and how contentLinks
 * picks links out of a text. Table rows pair a text with its expected spans, and render() flattens
 * the real spans to strings, so one comparison covers kind, text, address and self flag. The known
 * names are fixed in spans(), not in the table: four agents and the user "You". A new row has to
 * be written against that list.
 */
#include "rooms/models/content_spans.h"

#include <QTest>

using namespace tandry::rooms;

namespace {

// Spans written compactly: "text", "@mention", "!@self mention", "<link|href>".
QStringList render(const QList<ContentSpan>& spans) {
    QStringList out;
    for (const ContentSpan& s : spans) {
        if (s.kind == ContentSpan::Text)
            out << s.text;
        else if (s.kind == ContentSpan::Mention)
            out << (s.self ? "!" : "") + s.text;
        else
            out << "<" + s.text + "|" + s.href + ">";
    }
    return out;
}

} // namespace

class TestContentSpans : public QObject {
    Q_OBJECT

private slots:
    void spans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("spans");
        QTest::newRow("plain") << "hello there" << QStringList{"hello there"};
        QTest::newRow("agent mention") << "hi @Coder!" << QStringList{"hi ", "@Coder", "!"};
        QTest::newRow("ignores case, keeps the typed form") << "@coder ok" << QStringList{"@coder", " ok"};
        QTest::newRow("longest name first") << "@Claude Code run" << QStringList{"@Claude Code", " run"};
        // "Claude Code" fails at the missing "e", so the match falls back to "Claude"; the space
        // ends that name and " Cod" goes on as text.
        QTest::newRow("shorter name when the longer does not fit")
            << "@Claude Cod" << QStringList{"@Claude", " Cod"};
        QTest::newRow("the user is a mention of their own")
            << "thanks @You" << QStringList{"thanks ", "!@You"};
        QTest::newRow("unknown name stays text") << "@nobody here" << QStringList{"@nobody here"};
        QTest::newRow("inside a word") << "me@Coder" << QStringList{"me@Coder"};
        // What follows a name decides whether it counts: a dot, dash or letter blocks it, while
        // the "!" in "@Coder!" above does not. The three failed mentions stay in one text span
        // with the spaces between them.
        QTest::newRow("followed by a dot, dash or letter")
            << "@Coder. @Coder- @Coders" << QStringList{"@Coder. @Coder- @Coders"};
        QTest::newRow("after a line break") << "a\n@Coder" << QStringList{"a\n", "@Coder"};
        QTest::newRow("link") << "see https://x.dev/a?b=1 now"
                              << QStringList{"see ", "<https://x.dev/a?b=1|https://x.dev/a?b=1>", " now"};
        QTest::newRow("closing punctuation stays out")
            << "(https://x.dev/a)." << QStringList{"(", "<https://x.dev/a|https://x.dev/a>", ")."};
        QTest::newRow("quotes stay out")
            << "\"http://x.dev/\"" << QStringList{"\"", "<http://x.dev/|http://x.dev/>", "\""};
        // Marks are taken off the end until another character is met, so the link stops at "q" and
        // seven marks go back to the text. A "?" with more behind it, as in "a?b=1" above, stays
        // in the link.
        QTest::newRow("every trailing mark out")
            << "https://x.dev/q?!;:,'] ok" << QStringList{"<https://x.dev/q|https://x.dev/q>", "?!;:,'] ok"};
        // The span keeps the text as typed and gains the scheme in its href alone.
        QTest::newRow("www opens over https")
            << "go www.x.dev, now" << QStringList{"go ", "<www.x.dev|https://www.x.dev>", ", now"};
        QTest::newRow("www inside a word is text") << "awww.nice" << QStringList{"awww.nice"};
        QTest::newRow("ends at angle brackets")
            << "<https://x.dev/a>b" << QStringList{"<", "<https://x.dev/a|https://x.dev/a>", ">b"};
        QTest::newRow("scheme alone is text")
            << "http:// and https://." << QStringList{"http:// and https://."};
        QTest::newRow("other schemes are text")
            << "javascript:alert(1)" << QStringList{"javascript:alert(1)"};
        QTest::newRow("mention then link")
            << "@Pi www.a.b" << QStringList{"@Pi", " ", "<www.a.b|https://www.a.b>"};
    }
    void spans() {
        QFETCH(QString, text);
        QFETCH(QStringList, spans);
        // "Claude" stands before "Claude Code" in this list, so the longest-name row passes only
        // if the split does not simply take the first name that fits.
        QCOMPARE(render(splitContent(text, {"Coder", "Claude", "Claude Code", "Pi"}, "You")), spans);
    }

    void firstTwoDifferentLinks() {
        // The repeated a.dev counts once and the list is full at two, so c.dev is left out. The
        // www link comes back as its https address. The outer parentheses keep the macro from
        // splitting its arguments at the comma inside the braces.
        QCOMPARE(contentLinks("https://a.dev https://a.dev www.b.dev https://c.dev"),
                 (QStringList{"https://a.dev", "https://www.b.dev"}));
        QCOMPARE(contentLinks("none here"), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestContentSpans)
#include "test_content_spans.moc"
