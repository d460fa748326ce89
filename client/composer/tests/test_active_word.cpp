/*
 * Checks how a slash, at or hash word is found around the caret, how a suggestion or mention
 * replaces it, and how the list's selected row follows new results and the arrow keys. Table
 * checks come in pairs: a slot ending in _data fills a table, and Qt Test runs the slot of the
 * same name once for each row. Marked texts carry a "|" where the caret stands, which caretText
 * cuts out before the call. An empty expected word means that none is found.
 */
#include "composer/active_word.h"
#include "composer/suggestion_selection.h"

#include <QTest>

using namespace tandry::composer;

namespace {
// The same three prefixes a SuggestionEngine starts with; findMention takes names instead, not
// prefixes.
const QStringList kPrefixes{"@", "/", "#"};

// "|" marks the caret in the tables' texts.
QPair<QString, int> caretText(const QString& marked) {
    // Each marked text needs its one "|": without it indexOf gives -1, and the caret would be no
    // place in the text.
    const int caret = int(marked.indexOf(u'|'));
    // Only the marker itself goes, so its old index is the caret: "@sr|c" gives "@src" and 3.
    return {QString(marked).remove(caret, 1), caret};
}
} // namespace

class TestActiveWord : public QObject {
    Q_OBJECT

private slots:
    void activeWord_data() {
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("word"); // empty: none
        QTest::addColumn<QString>("whole");
        QTest::newRow("slash alone") << "/|"
                                     << "/"
                                     << "/";
        QTest::newRow("command") << "/com|"
                                 << "/com"
                                 << "/com";
        QTest::newRow("after text") << "look at @src/ma|"
                                    << "@src/ma"
                                    << "@src/ma";
        // The word stops at the caret, the whole runs on to the blank: here it covers offsets 4 to
        // 17, end excluded.
        QTest::newRow("path runs on through dots") << "see @src/ma|in.cpp now"
                                                   << "@src/ma"
                                                   << "@src/main.cpp";
        QTest::newRow("one blank allowed") << "/foo ba|"
                                           << "/foo ba"
                                           << "/foo ba";
        // Going back from the caret, the blanks after "bar" and "/foo" both come before the slash,
        // one more than a word may hold.
        QTest::newRow("second blank ends it") << "x /foo bar ba|"
                                              << ""
                                              << "";
        QTest::newRow("ends with blank") << "/compact |"
                                         << ""
                                         << "";
        QTest::newRow("caret at start") << "|/x"
                                        << ""
                                        << "";
        QTest::newRow("no prefix") << "hello|"
                                   << ""
                                   << "";
        QTest::newRow("prefix inside a word") << "mail me@ho|"
                                              << ""
                                              << "";
        QTest::newRow("after new line") << "first\n@do|"
                                        << "@do"
                                        << "@do";
        QTest::newRow("word starts after a delimiter") << "(@a|"
                                                       << "@a"
                                                       << "@a";
        QTest::newRow("after comma") << "a,@b|"
                                     << "@b"
                                     << "@b";
        QTest::newRow("delimiter before a plain word") << "x(ab|"
                                                       << ""
                                                       << "";
        // A dot before the caret ends the search, though the path row above runs through one after
        // the caret.
        QTest::newRow("dot before caret stops it") << "@main.c|"
                                                   << ""
                                                   << "";
        QTest::newRow("hash") << "#rem|"
                              << "#rem"
                              << "#rem";
        QTest::newRow("whole word ends at blank") << "@sr|c more"
                                                  << "@sr"
                                                  << "@src";
        // Unlike the whole of "@src/main.cpp", this one ends at its dot.
        QTest::newRow("plain word ends at delimiter") << "#ab|c.d"
                                                      << "#ab"
                                                      << "#abc";
    }
    void activeWord() {
        QFETCH(QString, marked);
        QFETCH(QString, word);
        QFETCH(QString, whole);
        const auto [text, caret] = caretText(marked);
        const auto found = findActiveWord(text, caret, caret, kPrefixes);
        // No result is compared as an empty string, to match the table's empty cells.
        QCOMPARE(found ? found->word : QString(), word);
        QCOMPARE(found ? found->whole : QString(), whole);
        if (found) {
            QCOMPARE(text.mid(found->start, found->end - found->start), whole);
        }
    }

    // Offsets 1 to 4 select "com"; a real selection gives no word even though it lies inside a
    // command.
    void noWordForASelection() { QCOMPARE(findActiveWord("/compact", 1, 4, kPrefixes), std::nullopt); }

    void apply_data() {
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("suggestion");
        QTest::addColumn<QString>("expected"); // "|" marks the caret after
        QTest::newRow("command") << "/com|"
                                 << "/compact"
                                 << "/compact |";
        QTest::newRow("folder path") << "open @src/co|"
                                     << "@src/components/"
                                     << "open @src/components/ |";
        // The part after the caret is replaced as well, or "c/x.ts" would stay behind the new
        // path.
        QTest::newRow("whole word replaced") << "@sr|c/x.ts tail"
                                             << "@src/x.ts"
                                             << "@src/x.ts |tail";
        // The blank already there serves as the closing one, and the caret moves past it to 7.
        QTest::newRow("blank not doubled") << "/cl| after"
                                           << "/clear"
                                           << "/clear |after";
        // With no word to replace, nothing is removed: the text goes in at 3 and the caret lands
        // at 9.
        QTest::newRow("no word: inserted at caret") << "hi |there"
                                                    << "/init"
                                                    << "hi /init |there";
    }
    void apply() {
        QFETCH(QString, marked);
        QFETCH(QString, suggestion);
        QFETCH(QString, expected);
        const auto [text, caret] = caretText(marked);
        const auto [expectedText, expectedCaret] = caretText(expected);
        const AppliedText applied = applySuggestion(text, caret, caret, suggestion, kPrefixes);
        QCOMPARE(applied.text, expectedText);
        QCOMPARE(applied.cursorPosition, expectedCaret);
        // The applied word ends in a blank: the list closes.
        QCOMPARE(findActiveWord(applied.text, applied.cursorPosition, applied.cursorPosition, kPrefixes),
                 std::nullopt);
    }

    void mention_data() {
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("word"); // empty: none
        QTest::newRow("bare at") << "hi @|"
                                 << "@";
        QTest::newRow("known start") << "hi @Re|"
                                     << "@Re";
        QTest::newRow("case-insensitive") << "@rev|"
                                          << "@rev";
        QTest::newRow("unknown") << "@zz|"
                                 << "";
        QTest::newRow("new line first") << "@Re\nx|"
                                        << "";
        QTest::newRow("inside a word") << "me@Re|"
                                       << "";
        // Matches since "Code Re" as a whole starts "Code Reader"; the blank does not split it.
        QTest::newRow("with a blank in the name") << "@Code Re|"
                                                  << "@Code Re";
    }
    void mention() {
        QFETCH(QString, marked);
        QFETCH(QString, word);
        const auto [text, caret] = caretText(marked);
        const auto found = findMention(text, caret, caret, {"Reviewer", "Code Reader"});
        QCOMPARE(found ? found->word : QString(), word);
    }

    // The mention covers 4 to 7; nine characters take its place and end at 13, where the old blank
    // is kept, so the caret stands after it at 14.
    void applyMentionAddsOneBlank() {
        const QString text = "ask @Re now";
        const auto mention = findMention(text, 7, 7, {"Reviewer"});
        // Ends the test here if none is found, as the next step dereferences it.
        QVERIFY(mention);
        const AppliedText applied = applyMention(text, *mention, "@Reviewer");
        QCOMPARE(applied.text, QStringLiteral("ask @Reviewer now"));
        QCOMPARE(applied.cursorPosition, 14);
    }

    void selection_data() {
        QTest::addColumn<int>("previousCount");
        QTest::addColumn<int>("previousSelected");
        QTest::addColumn<int>("newCount");
        QTest::addColumn<int>("selected");
        QTest::newRow("no results") << 3 << 1 << 0 << -1;
        QTest::newRow("first results") << 0 << -1 << 4 << 0;
        // Row 4 is gone in a list of 2, so the last row, 1, is taken.
        QTest::newRow("selection beyond the list") << 5 << 4 << 2 << 1;
        QTest::newRow("nothing selected") << 3 << -1 << 3 << 0;
        QTest::newRow("kept") << 5 << 2 << 4 << 2;
    }
    void selection() {
        QFETCH(int, previousCount);
        QFETCH(int, previousSelected);
        QFETCH(int, newCount);
        QFETCH(int, selected);
        QCOMPARE(selectionAfterResults(previousCount, previousSelected, newCount), selected);
    }

    void movesWrapAround() {
        QCOMPARE(selectionMovedUp(0, 3), 2);
        QCOMPARE(selectionMovedUp(-1, 3), 2);
        QCOMPARE(selectionMovedUp(2, 3), 1);
        QCOMPARE(selectionMovedDown(-1, 3), 0);
        QCOMPARE(selectionMovedDown(2, 3), 0);
        QCOMPARE(selectionMovedDown(0, 3), 1);
        QCOMPARE(selectionMovedDown(0, 0), -1);
    }
};

// Needs no display, as it starts a QCoreApplication; the moc include must follow because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestActiveWord)
#include "test_active_word.moc"
