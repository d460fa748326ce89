// A list model following a new list of rows step by step: the rows end as wanted, the model stays
// consistent at every step, and one change is one step, never a reset.
#include "store/incremental_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;

namespace {

// Equality covers the value as well as the key, so comparing a whole Row also catches a row that
// is in the right place with old contents.
struct Row {
    QString key;
    int value = 0;
    bool operator==(const Row&) const = default;
};

// The smallest concrete model over the class under test: it owns the rows and answers rowCount and
// data from them, while followRows edits the vector and sends the signals.
class Rows : public IncrementalListModel {
public:
    std::vector<Row> rows;

    // Builds the wanted rows and hands them to followRows with the key as identity. A key missing
    // from `values` gets 0, so leaving out a value that was set earlier counts as a change back to
    // 0. The result is passed on as it comes; follows() expects it to be true when the number of
    // rows differs.
    bool follow(const QStringList& keys, const QHash<QString, int>& values = {}) {
        std::vector<Row> next;
        for (const QString& key : keys)
            next.push_back({key, values.value(key)});
        return followRows(rows, std::move(next), [](const Row& row) { return row.key; });
    }
    QStringList keys() const {
        QStringList all;
        for (const Row& row : rows)
            all.append(row.key);
        return all;
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat list: a valid parent is a row, and rows have no children.
        // QAbstractItemModelTester checks this too.
        return parent.isValid() ? 0 : int(rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(rows.size()))
            return {};
        const Row& row = rows[std::size_t(index.row())];
        // The key and the value are served under separate roles; other roles get an invalid
        // QVariant.
        return role == Qt::DisplayRole ? QVariant(row.key)
               : role == Qt::UserRole  ? QVariant(row.value)
                                       : QVariant();
    }
};

QStringList split(const QString& text) {
    // Splitting an empty string would give a list with one empty string, which is one row with an
    // empty key instead of no rows.
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char(' '));
}

} // namespace

class IncrementalListModelTest : public QObject {
    Q_OBJECT

private slots:
    // Every step count is the fewest a view needs; `moves` counts rowsMoved signals.
    void follows_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("moves");
        QTest::newRow("same") << "a b c"
                              << "a b c" << 0 << 0 << 0;
        // Inserts are counted per row: two adjacent new rows make two signals.
        QTest::newRow("into an empty list") << ""
                                            << "a b" << 2 << 0 << 0;
        // Removals are counted per run of neighbours: three adjacent rows go in one signal. In
        // "remove two runs" below, b and d are apart, so they take two.
        QTest::newRow("all gone in one run") << "a b c"
                                             << "" << 0 << 1 << 0;
        QTest::newRow("append") << "a b"
                                << "a b c" << 1 << 0 << 0;
        QTest::newRow("insert in the middle") << "a c"
                                              << "a b c" << 1 << 0 << 0;
        QTest::newRow("remove one") << "a b c"
                                    << "a c" << 0 << 1 << 0;
        QTest::newRow("remove two runs") << "a b c d e"
                                         << "a c e" << 0 << 2 << 0;
        QTest::newRow("first moved to the end") << "a b c d"
                                                << "b c d a" << 0 << 0 << 1;
        QTest::newRow("last moved to the top") << "a b c d"
                                               << "d a b c" << 0 << 0 << 1;
        QTest::newRow("one moved down a little") << "a b c d"
                                                 << "b c a d" << 0 << 0 << 1;
        QTest::newRow("two swapped") << "a b"
                                     << "b a" << 0 << 0 << 1;
        // No two of these rows are already in the wanted order, so one can stay put and the other
        // 4 - 1 = 3 must move.
        QTest::newRow("reversed") << "a b c d"
                                  << "d c b a" << 0 << 0 << 3;
        // b and c are neighbours and leave in one run, x is inserted, and the remaining "a d"
        // becomes "d a" with one move.
        QTest::newRow("removed, added and moved at once") << "a b c d"
                                                          << "d x a" << 1 << 1 << 1;
    }
    void follows() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        QFETCH(int, moves);
        Rows model;
        // The starting rows are filled in before the tester and the spies are attached, so their
        // inserts are not counted.
        model.follow(split(before));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const bool counted = model.follow(split(after));
        QCOMPARE(model.keys(), split(after));
        // The return value tells whether the row count changed, not whether anything did: "a b" to
        // "b a" gives false although a row moved.
        QCOMPARE(counted, split(before).size() != split(after).size());
        QCOMPARE(reset.size(), 0);
        QCOMPARE(changed.size(), 0); // the rows that stayed hold the same values
        QCOMPARE(inserted.size(), inserts);
        QCOMPARE(removed.size(), removes);
        QCOMPARE(moved.size(), moves);
    }

    // A row whose contents changed is redrawn where it is; one that moved and changed is redrawn too.
    void changedRowsAreReportedOnly() {
        Rows model;
        model.follow({"a", "b", "c"});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Only b differs, 0 before and 7 now, so one dataChanged is expected, and its first
        // argument, the top left index, points at row 1.
        model.follow({"a", "b", "c"}, {{"b", 7}});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        // b repeats its 7 to stay unchanged. c moves to the top and goes from 0 to 3, which brings
        // the running total of dataChanged signals from 1 to 2.
        model.follow({"c", "a", "b"}, {{"b", 7}, {"c", 3}});
        QCOMPARE(changed.size(), 2);
        QCOMPARE(model.rows[0], (Row{"c", 3}));
        QCOMPARE(reset.size(), 0);
    }
};

// The model needs no window, so a QCoreApplication is enough. The moc file is included after it
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(IncrementalListModelTest)
#include "test_incremental_list_model.moc"
