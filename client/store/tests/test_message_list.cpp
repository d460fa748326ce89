/*
 * Checks that a message list stays sorted newest first while items are inserted, replaced and
 * moved. Each data row is a series of "id@time" upserts fed into an empty list, and order() then
 * turns the list into one string of ids to compare. On the way order() looks up each id again, so
 * the lookup from id to row is tested along with the order.
 */
#include "store/message_list.h"

#include <QTest>

using namespace tandry;

namespace {

MessagePtr item(const QString& id, double at, const QString& text = {}) {
    auto m = std::make_shared<Message>();
    m->id = id;
    m->createdAt = at;
    m->text = text;
    return m;
}

// A row that doesn't look up to itself yields an error text in place of the ids, so the caller's
// comparison fails and names the item at fault.
QString order(const MessageList& list) {
    QStringList ids;
    for (qsizetype row = 0; row < list.size(); ++row) {
        ids << list.at(row)->id;
        if (list.rowOf(list.at(row)->id) != row)
            return "row lookup broken at " + list.at(row)->id;
    }
    return ids.join(' ');
}

} // namespace

class TestMessageList : public QObject {
    Q_OBJECT
private slots:
    void keepsNewestFirstWithTiesInArrivalOrder_data() {
        QTest::addColumn<QStringList>("upserts"); // "id@time"
        QTest::addColumn<QString>("expected");
        QTest::newRow("arrival in time order") << QStringList{"a@1", "b@2", "c@3"} << "c b a";
        QTest::newRow("late old item") << QStringList{"b@2", "c@3", "a@1"} << "c b a";
        QTest::newRow("of equal times the later seen is newer")
            << QStringList{"x@5", "y@5", "z@5", "w@9"} << "w z y x";
        QTest::newRow("a reply in the question's millisecond stands below it")
            << QStringList{"question@7", "reply@7"} << "reply question";
        QTest::newRow("a late item among ties") << QStringList{"x@5", "w@9", "y@5"} << "w y x";
        QTest::newRow("update keeps place") << QStringList{"x@5", "y@5", "x@5", "z@5"} << "z y x";
        QTest::newRow("moved in time") << QStringList{"a@1", "b@2", "a@3"} << "a b";
        // a is seen first and b second. Moving a to 1 and back to 5 doesn't make it the later one,
        // so b still stands above it.
        QTest::newRow("moved back among ties keeps its first-seen rank")
            << QStringList{"a@5", "b@5", "a@1", "a@5"} << "b a";
    }
    void keepsNewestFirstWithTiesInArrivalOrder() {
        QFETCH(QStringList, upserts);
        QFETCH(QString, expected);
        MessageList list;
        for (const QString& u : upserts)
            list.upsert(item(u.section('@', 0, 0), u.section('@', 1).toDouble()));
        QCOMPARE(order(list), expected);
    }

    void replacesAndFinds() {
        MessageList list;
        list.upsert(item("a", 1, "old"));
        list.upsert(item("b", 2));
        list.upsert(item("a", 1, "new"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.find("a")->text, QString("new"));
        QVERIFY(!list.find("nope"));
        QCOMPARE(list.items().first()->id, QString("b"));
        // Removing row 0 shifts a up from row 1, so the order() call below also proves that the
        // remaining lookup was renumbered.
        list.removeAt(*list.rowOf("b"));
        QVERIFY(!list.rowOf("b"));
        QCOMPARE(order(list), QString("a"));
    }
};

QTEST_GUILESS_MAIN(TestMessageList)
#include "test_message_list.moc"
