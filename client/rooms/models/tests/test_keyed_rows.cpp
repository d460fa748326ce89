/*
 * Checks that KeyedRows turns a new list of rows into the smallest set of model signals and still
 * ends up with exactly that list. A table row gives the lists before and after and the expected
 * number of removals, insertions, moves and edits. The model is filled once, the spies are
 * attached, and the second setRows is what gets measured.
 */
#include "rooms/models/keyed_rows.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace tandry::rooms;

namespace {

QVariantList rows(const QStringList& spec) {
    // "id" or "id=text"
    QVariantList out;
    // "b=new" gives id "b" and text "new"; a bare "b" gives an empty text. Rows with the same id
    // but another text are therefore an edit, not a new row.
    for (const QString& item : spec)
        out.append(QVariantMap{{"id", item.section('=', 0, 0)}, {"text", item.section('=', 1)}});
    return out;
}

} // namespace

class TestKeyedRows : public QObject {
    Q_OBJECT

private slots:
    // Each refresh becomes the fewest changes: a row whose text changed is told, not made again, so what its
    // delegate holds (an open menu, a drag) stays.
    void refreshesChangeOnlyWhatChanged_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("changed");
        QTest::newRow("same") << QStringList{"a", "b"} << QStringList{"a", "b"} << 0 << 0 << 0 << 0;
        QTest::newRow("one edited") << QStringList{"a", "b", "c"} << QStringList{"a", "b=new", "c"} << 0 << 0
                                    << 0 << 1;
        QTest::newRow("one gone") << QStringList{"a", "b", "c"} << QStringList{"a", "c"} << 1 << 0 << 0 << 0;
        QTest::newRow("one new") << QStringList{"a", "c"} << QStringList{"a", "b", "c"} << 0 << 1 << 0 << 0;
        QTest::newRow("last to first")
            << QStringList{"a", "b", "c"} << QStringList{"c", "a", "b"} << 0 << 0 << 1 << 0;
        // Removing b leaves a, c; d is inserted, c moves ahead of a, and c's text becomes x: one
        // signal of each kind.
        QTest::newRow("all at once") << QStringList{"a", "b", "c"} << QStringList{"d", "c=x", "a"} << 1 << 1
                                     << 1 << 1;
    }
    void refreshesChangeOnlyWhatChanged() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        KeyedRows model;
        // The tester is attached before the first fill, so it checks the model's signals and
        // indexes during both calls and reports a broken rule as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rows(before));
        // The spies come after the first fill; made earlier, they would count its insertions too.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy told(&model, &KeyedRows::rowsChanged);
        model.setRows(rows(after));
        QTEST(int(removed.size()), "removed");
        QTEST(int(inserted.size()), "inserted");
        QTEST(int(moved.size()), "moved");
        QTEST(int(changed.size()), "changed");
        // However many steps a refresh takes, rowsChanged comes once, and it stays silent when the
        // two lists are equal.
        QCOMPARE(told.size(), before == after ? 0 : 1);
        QStringList ids;
        for (const QString& item : after)
            ids.append(item.section('=', 0, 0));
        QCOMPARE(model.ids(), ids);
        // Counts and ids alone would miss a row that moved but kept its old text, so the whole map
        // is compared as well.
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(model.data(model.index(i), Qt::UserRole), rows(after).at(i));
    }
};

QTEST_GUILESS_MAIN(TestKeyedRows)
#include "test_keyed_rows.moc"
