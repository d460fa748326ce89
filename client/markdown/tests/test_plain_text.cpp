/*
 * Checks the functions that get plain text, media markers, file names and video ids out of a
 * message's text. Many of the tests are tables: a function ending in _data adds the rows, and the
 * test of the same name runs once for each row. parseOutMedia is given one text with several kinds
 * of marker side by side, and file names are tested both straight through cleanFileName and inside
 * markers. The YouTube tests find ids in text and build addresses from an id.
 */
#include "markdown/plain_text.h"
#include "markdown/youtube.h"

#include <QTest>
#include <QUrl>

using namespace tandry::markdown;

class TestPlainText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void strip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        // In the table case the dashed line goes, and so does the empty second cell of "| 1 |  |",
        // without leaving a " · " behind. "2 * 3" keeps its star because no second star pairs with
        // it.
        const QList<std::tuple<const char*, const char*, const char*>> cases{
            {"table becomes lines", "| A | B |\n|---|---|\n| 1 |  |\nafter", "A · B\n1\nafter"},
            {"fences removed", "```ts\nconst a = 1\n```", "const a = 1"},
            {"headers and quotes", "## Title\n> quoted\n   # three blanks", "Title\nquoted\nthree blanks"},
            {"emphasis unwrapped", "**bold** __under__ *it* `code`", "bold under it code"},
            {"list marks", "- a\n* b\n   + c", "• a\n• b\n• c"},
            {"unpaired stars stay", "2 * 3", "2 * 3"},
            {"trimmed", "\n\n  hi  \n", "hi"},
        };
        for (const auto& [name, text, plain] : cases)
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(plain);
    }
    void strip() {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(stripMarkdown(text), plain);
    }

    void mediaMarkers() {
        // One text with accepted and refused markers in mixed case and spacing; the checks below
        // take the result one kind at a time.
        const ParsedMedia m = parseOutMedia(
            u"Here [[OUT_IMG: https://a.io/x.png ]] and "
            u"[[out_vid:HTTP://v.io/1.mp4]][[OUT_IMG:file:///etc/passwd]]\n\n\n\n"
            "[[OUT_FILE:https://f.io/dir/My%20Report.pdf?x=1]] [[OUT_FILE: https://f.io/a | Notes.txt ]]"
            "[[OUT_FILE:https://f.io/bad%zz]][[OUT_FILE:https://f.io/]][[OUT_FILE:ftp://f.io/x]]"
            "[[REACT: 👍 ]][[REACT:  ]][[ASK: Ship it? || Yes || || No ]] [[ASK:second]]");
        // Blanks inside the marker are trimmed off the address, and the file: address is not taken
        // as an image.
        QCOMPARE(m.imageUris, QStringList{"https://a.io/x.png"});
        QCOMPARE(m.videoUris, QStringList{"HTTP://v.io/1.mp4"});
        // A name given after | is used first. Otherwise the name is the last part of the path,
        // decoded and without the query: "My%20Report.pdf?x=1" gives "My Report.pdf". The broken
        // %zz and the empty path fall back to "file", and the ftp address gives no entry.
        QCOMPARE(m.files, (QList<OutFile>{{"https://f.io/dir/My%20Report.pdf?x=1", "My Report.pdf"},
                                          {"https://f.io/a", "Notes.txt"},
                                          {"https://f.io/bad%zz", "file"},
                                          {"https://f.io/", "file"}}));
        QCOMPARE(m.react, QStringList{"👍"});
        // QVERIFY leaves the test when it fails, so the lines below do not read an ask that is not
        // there.
        QVERIFY(m.ask);
        QCOMPARE(m.ask->question, QStringLiteral("Ship it?"));
        // The blank part between two || marks is dropped and does not become an option.
        QCOMPARE(m.ask->options, (QStringList{"Yes", "No"}));
        // Refused markers are taken out of the text as well, the blanks around markers stay, and
        // four line breaks shrink to two. Just the first ASK is used; the second remains as
        // ordinary text.
        QCOMPARE(m.text, QStringLiteral("Here  and \n\n  [[ASK:second]]"));
    }

    // A name from an agent or a peer is shown and may be saved under: nothing in it reaches outside the
    // folder, hides the file, hides characters or reverses how the name reads.
    void cleanFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clean");
        QTest::newRow("plain") << "My Report.pdf"
                               << "My Report.pdf";
        // With each slash turned into _ the name is ".._.._etc_passwd"; without its leading dots
        // it is the expected single name. The two dots in the middle may stay, as no separator is
        // left beside them.
        QTest::newRow("parent folders") << "../../etc/passwd"
                                        << "_.._etc_passwd";
        QTest::newRow("backslashes") << "..\\..\\boot.ini"
                                     << "_.._boot.ini";
        QTest::newRow("absolute") << "/etc/shadow"
                                  << "_etc_shadow";
        QTest::newRow("dot dot alone") << ".."
                                       << "file";
        QTest::newRow("dots and blanks only") << " . . "
                                              << "file";
        QTest::newRow("empty") << ""
                               << "file";
        QTest::newRow("hidden file") << ".bashrc"
                                     << "bashrc";
        QTest::newRow("trailing dot and blank") << "notes. "
                                                << "notes";
        // Joined from pieces because a zero character inside a literal would end the string there.
        QTest::newRow("control characters")
            << QString("a") + QChar(0) + "b\r\nc" + QChar(0x7f) + QChar(0x85) + "\td.txt"
            << "abcd.txt";
        // U+202E makes what follows it read right to left, so this name would be shown as
        // "billexe.pdf".
        QTest::newRow("right-to-left override") << QString("bill\u202Efdp.exe") << "billfdp.exe";
        QTest::newRow("isolates and marks") << QString("\u2066a\u2069\u200Fb\u061C.txt") << "ab.txt";
        QTest::newRow("only control characters") << QString("\u0001\u0002") << "file";
        // The limit of 120 counts for the whole name, so here the cut takes the ".pdf" too.
        QTest::newRow("long") << QString(300, u'x') + ".pdf" << QString(120, u'x');
        // The emoji takes two UTF-16 units, at positions 119 and 120. A cut at 120 would keep half
        // of it, so the emoji goes whole and 119 letters stay.
        QTest::newRow("long, cut inside an emoji")
            << QString(119, u'a') + QString::fromUtf8("😀b") << QString(119, u'a');
        QTest::newRow("unicode kept")
            << QString::fromUtf8("résumé 📄.pdf") << QString::fromUtf8("résumé 📄.pdf");
    }
    void cleanFileNames() {
        QFETCH(QString, name);
        QFETCH(QString, clean);
        QCOMPARE(cleanFileName(name), clean);
        // A clean name must come through unchanged, so cleaning it a second time does no harm.
        QCOMPARE(cleanFileName(clean), clean);
        // Through the marker parser too, named and from the address.
        const ParsedMedia named =
            parseOutMedia(QStringLiteral("[[OUT_FILE:https://f.io/x|") + name + QStringLiteral("]]"));
        // The empty name is left out, as the marker then gives no name of its own. So would be a
        // name with ] or |, which have a meaning inside a marker.
        if (!name.trimmed().isEmpty() && !name.contains(u']') && !name.contains(u'|')) {
            QCOMPARE(named.files.size(), 1);
            QCOMPARE(named.files[0].name, clean);
        }
        // Percent-encoding turns / into %2F, so the name stays one part of the path and its
        // slashes appear only on decoding. The cleaning must therefore come after that step.
        const ParsedMedia fromUrl =
            parseOutMedia(QStringLiteral("[[OUT_FILE:https://f.io/") +
                          QString::fromUtf8(QUrl::toPercentEncoding(name)) + QStringLiteral("]]"));
        QCOMPARE(fromUrl.files.size(), 1);
        QCOMPARE(fromUrl.files[0].name, clean);
    }

    void askDefaults_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("options");
        // The question and the options have separate defaults: an empty marker gets both, while
        // one with just a question keeps it and gets the two default options.
        QTest::newRow("empty") << "[[ASK:]]"
                               << "Approve this?" << QStringList{"Approve", "Deny"};
        QTest::newRow("question only") << "[[ask: Go? ]]"
                                       << "Go?" << QStringList{"Approve", "Deny"};
        QTest::newRow("at most four options") << "[[ASK:q||1||2||3||4||5]]"
                                              << "q" << QStringList{"1", "2", "3", "4"};
    }
    void askDefaults() {
        QFETCH(QString, text);
        QFETCH(QString, question);
        QFETCH(QStringList, options);
        const ParsedMedia m = parseOutMedia(text);
        QVERIFY(m.ask);
        QCOMPARE(m.ask->question, question);
        QCOMPARE(m.ask->options, options);
        QVERIFY(m.text.isEmpty());
    }

    void youTubeIds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("watch page") << "https://www.youtube.com/watch?v=dQw4w9WgXcQ"
                                    << QStringList{"dQw4w9WgXcQ"};
        // The id is found by its v= wherever that stands in the query, not just in first place.
        QTest::newRow("after other parameters")
            << "youtube.com/watch?list=x&t=3&v=abcdefghijk" << QStringList{"abcdefghijk"};
        QTest::newRow("paths and short links")
            << "https://youtube.com/embed/AAAAAAAAAA1 youtube.com/shorts/BBBBBBBBB-2 "
               "https://youtu.be/CCCCCCCC_C3 "
               "m.youtube.com/live/DDDDDDDDDD4 youtube.com/v/EEEEEEEEEE5"
            << QStringList{"AAAAAAAAAA1", "BBBBBBBBB-2", "CCCCCCCC_C3", "DDDDDDDDDD4", "EEEEEEEEEE5"};
        // An id is listed once, at its first place, even when the links to it are written
        // differently.
        QTest::newRow("the same video twice")
            << "youtu.be/dQw4w9WgXcQ and youtube.com/watch?v=dQw4w9WgXcQ" << QStringList{"dQw4w9WgXcQ"};
        // The first link has no v= and runs straight into the second, which must still be found.
        // The id ends after 11 characters, so the "youtu.be" right behind it is read as a new
        // link.
        QTest::newRow("links without blanks between them")
            << "youtube.com/watch?t=1youtube.com/watch?t=2&v=abcdefghijkyoutu.be/AAAAAAAAAA1"
            << QStringList{"abcdefghijk", "AAAAAAAAAA1"};
        QTest::newRow("too short an id") << "youtu.be/abc" << QStringList{};
        QTest::newRow("another host") << "vimeo.com/watch?v=dQw4w9WgXcQ" << QStringList{};
    }
    void youTubeIds() {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        QCOMPARE(extractYouTubeIds(text), ids);
    }

    void youTubeAddresses() {
        QCOMPARE(youTubeThumbnail("dQw4w9WgXcQ"),
                 QStringLiteral("https://img.youtube.com/vi/dQw4w9WgXcQ/hqdefault.jpg"));
        QCOMPARE(
            youTubeEmbedUrl("dQw4w9WgXcQ"),
            QStringLiteral(
                "https://www.youtube.com/embed/dQw4w9WgXcQ?autoplay=1&playsinline=1&rel=0&modestbranding=1"));
        // A deployment (or a test) may name other hosts; the paths and the player's query stay.
        QCOMPARE(youTubeEmbedUrl("dQw4w9WgXcQ", "http://127.0.0.1:9"),
                 QStringLiteral(
                     "http://127.0.0.1:9/embed/dQw4w9WgXcQ?autoplay=1&playsinline=1&rel=0&modestbranding=1"));
    }
};

QTEST_APPLESS_MAIN(TestPlainText)
#include "test_plain_text.moc"
