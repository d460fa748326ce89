/*
 * Checks the engine that offers completions for the word being typed. update finds the word and
 * asks the source, rows arrive later through the event loop, and apply puts the chosen row into
 * the text. The source here is slow on purpose, so that updates can overtake a search; the tests
 * therefore have to keep the loop running while they wait.
 */
#include "composer/suggestion_engine.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTest>
#include <QTimer>

using namespace tandry::composer;

namespace {

// Answers each word after a short wait with three rows named after it; "/fail" throws.
class SlowSource : public SuggestionSource {
public:
    QStringList asked;
    QCoro::Task<QList<Suggestion>> suggestions(QString, QString word) override {
        // Noted before the wait, so the list shows the searches that were started, not only those
        // that finished.
        asked.append(word);
        QTimer timer;
        timer.start(30);
        co_await timer;
        if (word == u"/fail")
            throw std::runtime_error("no");
        QList<Suggestion> rows;
        for (int i = 0; i < 3; ++i)
            rows.append({Suggestion::Kind::Command,
                         word + QString::number(i),
                         word + QString::number(i),
                         word,
                         {},
                         false});
        co_return rows;
    }
};

} // namespace

class TestSuggestionEngine : public QObject {
    Q_OBJECT

private slots:
    void newestWordIsSearchedNext() {
        SuggestionEngine engine;
        auto source = std::make_shared<SlowSource>();
        engine.setSource(source);
        // "/a" is searched at once. "/ab" waits for it and is replaced by "/abc" before its turn
        // comes, so the source never sees it.
        engine.update("/a", 2, 2);
        engine.update("/ab", 3, 3);
        engine.update("/abc", 4, 4);
        QTRY_COMPARE(engine.count(), 3);
        // The three rows may still be those of "/a" when the count is reached, so the text needs a
        // wait of its own.
        QTRY_COMPARE(engine.data(engine.index(0), SuggestionEngine::TextRole).toString(),
                     QStringLiteral("/abc0"));
        QCOMPARE(source->asked, QStringList({"/a", "/abc"}));
        QCOMPARE(engine.selectedIndex(), 0);
    }

    void keyboardSelectionAndApply() {
        SuggestionEngine engine;
        engine.setSource(std::make_shared<SlowSource>());
        engine.update("run /co", 7, 7);
        QTRY_COMPARE(engine.count(), 3);
        // The selection wraps at both ends: up from row 0 goes to row 2, and down from there
        // returns to row 0.
        engine.moveUp();
        QCOMPARE(engine.selectedIndex(), 2);
        engine.moveDown();
        QCOMPARE(engine.selectedIndex(), 0);
        engine.moveDown();
        const QVariantMap applied = engine.apply();
        // Row 1 replaces "/co" with "/co1" and a space, which makes nine characters with the
        // cursor at the end.
        QCOMPARE(applied.value("text").toString(), QStringLiteral("run /co1 "));
        QCOMPARE(applied.value("cursorPosition").toInt(), 9);
        QCOMPARE(engine.count(), 0);
        QVERIFY(engine.activeWord().isEmpty());
    }

    void failingSourceAndVanishedWordShowNothing() {
        SuggestionEngine engine;
        engine.setSource(std::make_shared<SlowSource>());
        engine.update("/fail", 5, 5);
        // The list is empty from the start, so a check that polls would pass at once; a fixed wait
        // lets the 30 ms answer come in first.
        QTest::qWait(80);
        QCOMPARE(engine.count(), 0);
        engine.update("/x", 2, 2);
        engine.update("/x ", 3, 3); // the word is gone before its results come
        QTest::qWait(80);
        QCOMPARE(engine.count(), 0);
    }

    void mentionsListCandidates() {
        SuggestionEngine engine;
        engine.setProperty("mentionCandidates", QStringList{"Reviewer", "Researcher", "Coder"});
        engine.update("hey @re", 7, 7);
        // Mentions come from the candidate list without a source, so the count is right without
        // waiting. "re" matches regardless of case.
        QCOMPARE(engine.count(), 2);
        // An explicit row is applied instead of the selected one.
        const QVariantMap applied = engine.apply(1);
        QCOMPARE(applied.value("text").toString(), QStringLiteral("hey @Researcher "));
    }
};

QTEST_GUILESS_MAIN(TestSuggestionEngine)
#include "test_suggestion_engine.moc"
