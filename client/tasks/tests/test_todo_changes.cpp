// The pure steps of the task list's changes, the prompts handed to a new session and the hand-off store.
#include "sync/todo_changes.h"
#include "tasks/hand_off.h"
#include "tasks/task_prompts.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::tasks;

namespace {
// The two helpers turn id lists into JSON arrays and back, so that the rows can be written and
// compared as plain string lists.
QJsonArray ids(const QStringList& list) {
    return QJsonArray::fromStringList(list);
}
QStringList strings(const QJsonArray& array) {
    QStringList list;
    for (const auto& value : array)
        list.append(value.toString());
    return list;
}
} // namespace

// Qt Test runs a slot once for each row of the _data slot that shares its name; slots without one
// run a single time.
class TodoChangesTest : public QObject {
    Q_OBJECT

private slots:
    // Each change is a small command: a verb and an id, and for a move also the target position
    // and the target list.
    void indexMoves_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("undone");
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<QStringList>("expectedUndone");
        QTest::addColumn<QStringList>("expectedDone");
        const QStringList ab{"a", "b"};
        QTest::newRow("add appends once")
            << "add x" << ab << QStringList{"x"} << QStringList{"a", "b", "x"} << QStringList{};
        // An id already in the open list is not added again and keeps its place.
        QTest::newRow("add of a listed id") << "add a" << ab << QStringList{} << ab << QStringList{};
        QTest::newRow("done goes to the head of completed")
            << "done a" << ab << QStringList{"c"} << QStringList{"b"} << QStringList{"a", "c"};
        // The reopened "c" leaves the completed list and goes behind "a" and "b", while "d" stays
        // completed.
        QTest::newRow("open goes to the tail of open")
            << "open c" << ab << QStringList{"c", "d"} << QStringList{"a", "b", "c"} << QStringList{"d"};
        QTest::newRow("move inside open")
            << "move b 0 undone" << ab << QStringList{} << QStringList{"b", "a"} << QStringList{};
        // Position 99 is beyond the two ids left once "a" is taken out, so "a" lands behind "b"
        // and "c".
        QTest::newRow("move past the end appends")
            << "move a 99 undone" << QStringList{"a", "b", "c"} << QStringList{} << QStringList{"b", "c", "a"}
            << QStringList{};
        // The position counts in the target list: "a" leaves the open list and enters "c", "d" at
        // 1, between them.
        QTest::newRow("move into completed") << "move a 1 done" << ab << QStringList{"c", "d"}
                                             << QStringList{"b"} << QStringList{"c", "a", "d"};
        // An id that stands in both lists must vanish from both, or the deleted task would still
        // be listed.
        QTest::newRow("delete from both")
            << "delete a" << ab << QStringList{"a"} << QStringList{"b"} << QStringList{};
    }

    void indexMoves() {
        QFETCH(QString, change);
        QFETCH(QStringList, undone);
        QFETCH(QStringList, done);
        // The third and fourth words exist only for a move, so only that branch may read them.
        const QStringList words = change.split(' ');
        TodoIndex index{ids(undone), ids(done)};
        const QString id = words.at(1);
        if (words[0] == u"add")
            index = indexWithAdded(index, id);
        else if (words[0] == u"done" || words[0] == u"open")
            index = indexWithToggled(index, id, words[0] == u"done");
        else if (words[0] == u"move")
            index = indexWithMoved(index, id, words[2].toInt(),
                                   words[3] == u"done" ? TodoList::Done : TodoList::Undone);
        else
            index = indexWithout(index, id);
        QTEST(strings(index.undone), "expectedUndone");
        QTEST(strings(index.done), "expectedDone");
    }

    void theIndexReadsMissingListsAsEmpty() {
        // Only the open order is stored here; the completed order must read as empty instead of
        // failing.
        const TodoIndex index = TodoIndex::fromStored(QJsonObject{{"undoneOrder", ids({"a"})}});
        QCOMPARE(index.undone, ids({"a"}));
        QVERIFY(index.done.isEmpty());
        // A null value, as when nothing was stored yet, also gives an empty index.
        QCOMPARE(TodoIndex::fromStored(QJsonValue()).undone.size(), 0);
        QCOMPARE(index.toStored().value("completedOrder").toArray().size(), 0);
    }

    void toggleSetsAndClearsTheCompletionFields() {
        // The open task starts with a cancellation time, to show that completing it clears that
        // field.
        const QJsonObject open{{"done", false}, {"status", "TODO"}, {"cancelledAt", 5}};
        const QJsonObject done = toggledTask(open, 100);
        QCOMPARE(done.value("status").toString(), QStringLiteral("DONE"));
        QCOMPARE(done.value("completedAt").toDouble(), 100.0);
        QVERIFY(!done.contains("cancelledAt"));
        // Toggling the result again goes the other way: the direction comes from the task itself,
        // and the second time, 200, becomes its update time.
        const QJsonObject reopened = toggledTask(done, 200);
        QCOMPARE(reopened.value("status").toString(), QStringLiteral("TODO"));
        QVERIFY(!reopened.contains("completedAt"));
        QCOMPARE(reopened.value("updatedAt").toDouble(), 200.0);
        // Onto another device's copy: the toggle's fields only, its title kept.
        const QJsonObject theirs{{"title", "theirs"}, {"done", false}, {"completedAt", 1}};
        // A completion field missing from the toggled task is removed from the other copy, so
        // completedAt 1 does not survive the reopening.
        const QJsonObject merged = withToggleOf(theirs, reopened);
        QCOMPARE(merged.value("title").toString(), QStringLiteral("theirs"));
        QVERIFY(!merged.contains("completedAt"));
    }

    void camelCase_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // A hyphen separates words, so "log-in" gives "LogIn"; the apostrophe in "What's" below is
        // dropped without a split.
        QTest::newRow("words") << "Fix the log-in page"
                               << "fixTheLogInPage";
        // The rest of each word is lowered, so "IT" becomes "It", and leading, trailing or
        // repeated separators add nothing.
        QTest::newRow("underscores and runs") << "  ship__IT   now "
                                              << "shipItNow";
        QTest::newRow("punctuation dropped") << "What's up? (v2)"
                                             << "whatsUpV2";
        // Letters outside ASCII are dropped, not replaced by a base letter: "Ünïcode" leaves
        // "ncode".
        QTest::newRow("non-ascii dropped") << "Ünïcode 日本 task"
                                           << "ncodeTask";
        QTest::newRow("nothing left") << "日本語！"
                                      << "";
        // Every Unicode space separates words; none of them is left in the name.
        QTest::newRow("unicode spaces")
            << QStringLiteral("Fix\u00A0the\u2003log\u3000in\u202Fpage\u205Fnow") << "fixTheLogInPageNow";
        QTest::newRow("only unicode spaces") << QStringLiteral("\u00A0\u2007\uFEFF\u1680") << "";
        QTest::newRow("tabs and line breaks") << "ship\tit\nnow\u2028please"
                                              << "shipItNowPlease";
    }

    void camelCase() {
        QFETCH(QString, title);
        QTEST(toCamelCase(title), "expected");
    }

    void clarifyNamesTheTaskFileAndTheTask() {
        // A title with no usable character would give an empty file name, so a fixed name stands
        // in.
        QCOMPARE(clarifyTaskFile("日本語"), QStringLiteral(".dev/tasks/untitledTask.md"));
        const QString prompt = clarifyTaskPrompt(QStringLiteral("Speed up the dashboard"));
        QVERIFY(prompt.startsWith("# Task Requirements Clarification Agent Prompt"));
        QVERIFY(prompt.contains(".dev/tasks/speedUpTheDashboard.md"));
        QVERIFY(prompt.contains("```markdown\nSpeed up the dashboard\n```"));
        // No opening braces may remain, which shows that every placeholder of the template was
        // filled.
        QVERIFY(!prompt.contains("{{"));
        QVERIFY(prompt.contains("Never assume. Always ask."));
        // A title holding a placeholder is inserted as it is, not expanded.
        QVERIFY(clarifyTaskPrompt("{{taskFile}}").contains("```markdown\n{{taskFile}}\n```"));
        QCOMPARE(workOnTaskPrompt("X"), QStringLiteral("Work on this task: X"));
        QCOMPARE(handOffData("p", "t", "T").value("agentType").toString(), QStringLiteral("claude"));
    }

    void handOffEntriesAreTakenOnceAndSweptWhenOld() {
        qint64 now = 1000;
        // The clock reads the local variable by reference, so the test ages entries by raising it
        // instead of waiting.
        setTempDataClock([&now] { return now; });
        const QString taken = storeTempData(QJsonObject{{"prompt", "a"}});
        // Reading an entry also removes it, so the second read of the same key finds nothing.
        QCOMPARE(getTempData(taken)->value("prompt").toString(), QStringLiteral("a"));
        QCOMPARE(getTempData(taken), std::nullopt);

        const QString old = storeTempData(QJsonObject{{"prompt", "old"}});
        now += 300000;
        const QString young = storeTempData(QJsonObject{{"prompt", "young"}});
        // The old entry was stored at 1000 and the clock now stands at 1000 plus the limit; the
        // young entry is 300000 ms younger. One more millisecond puts only the old one past the
        // limit.
        now += kTempDataMaxAgeMs - 300000; // `old` exactly at the limit: kept
        sweepTempData();
        now += 1;
        sweepTempData();
        QCOMPARE(getTempData(old), std::nullopt);
        QVERIFY(getTempData(young));
        // The clock refers to a local of this test, so it must be taken out before that local
        // goes.
        setTempDataClock({});
    }
};

QTEST_GUILESS_MAIN(TodoChangesTest)
#include "test_todo_changes.moc"
