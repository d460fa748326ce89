#include "sync/todo_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tandry;

namespace {
// Values are plain JSON here; "sealed:garbage" stands for one that does not open.
std::optional<QJsonValue> openPlain(QStringView text) {
    // Text that is not JSON parses to a null document, so isObject() fails for it as it does for
    // an array; both end as nullopt, the sign for a value that did not open.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QString task(bool done) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"done", done}, {"title", "t"}}).toJson());
}

// An empty list leaves its field out, so rows that pass {} also cover an index that lacks one
// order.
QString index(QJsonArray undone, QJsonArray completed) {
    QJsonObject value;
    if (!undone.isEmpty())
        value.insert("undoneOrder", undone);
    if (!completed.isEmpty())
        value.insert("completedOrder", completed);
    return QString::fromUtf8(QJsonDocument(value).toJson());
}

} // namespace

class TodoStateTest : public QObject {
    Q_OBJECT

private slots:
    void loading_data() {
        QTest::addColumn<QList<KvEntry>>("items");
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<QStringList>("undone");
        QTest::addColumn<QStringList>("done");

        // Ids expected under `tasks` are sorted, as JSON object keys are; the orders keep arrival,
        // hence z, x beside x, y, z.
        QTest::newRow("no index: every task by its flag, in arrival order")
            << QList<KvEntry>{{"todo.z", task(false), 1},
                              {"todo.y", task(true), 1},
                              {"todo.x", task(false), 1}}
            << QStringList{"x", "y", "z"} << QStringList{"z", "x"} << QStringList{"y"};
        // "c" is done and in neither order, so it follows "b" at the end of the completed list.
        QTest::newRow("index order holds, missing ids dropped, unlisted tasks appended")
            << QList<KvEntry>{{"todo.a", task(false), 1},
                              {"todo.b", task(true), 1},
                              {"todo.c", task(true), 1},
                              {"todo.index", index({"gone", "a"}, {"b"}), 3}}
            << QStringList{"a", "b", "c"} << QStringList{"a"} << QStringList{"b", "c"};
        QTest::newRow("an open task listed as completed stays where the index puts it")
            << QList<KvEntry>{{"todo.a", task(false), 1}, {"todo.index", index({}, {"a"}), 1}}
            << QStringList{"a"} << QStringList{} << QStringList{"a"};
        QTest::newRow("an index that does not open counts as absent")
            << QList<KvEntry>{{"todo.a", task(true), 1}, {"todo.index", "sealed:garbage", 1}}
            << QStringList{"a"} << QStringList{} << QStringList{"a"};
        QTest::newRow("values that do not open and an empty suffix are skipped")
            << QList<KvEntry>{{"todo.", task(false), 1},
                              {"todo.a", "sealed:garbage", 1},
                              {"todo.b", task(false), 1}}
            << QStringList{"b"} << QStringList{"b"} << QStringList{};
    }

    void loading() {
        QFETCH(QList<KvEntry>, items);
        QFETCH(QStringList, tasks);
        QFETCH(QStringList, undone);
        QFETCH(QStringList, done);
        const QJsonObject state = todoStateFromEntries(items, openPlain);
        QCOMPARE(state.value("todos").toObject().keys(), tasks);
        QCOMPARE(state.value("undoneOrder").toArray(), QJsonArray::fromStringList(undone));
        QCOMPARE(state.value("doneOrder").toArray(), QJsonArray::fromStringList(done));
        // Every item's version is known, whether or not it opened.
        const QJsonObject versions = state.value("versions").toObject();
        // Keys within a row are distinct, so equal sizes plus the lookups below mean one version
        // per item, the index and the skipped entries included. A missing key would read as 0,
        // which no row uses as a version.
        QCOMPARE(versions.size(), items.size());
        for (const KvEntry& item : items)
            QCOMPARE(versions.value(item.key).toDouble(), double(item.version));
    }
};

QTEST_GUILESS_MAIN(TodoStateTest)
#include "test_todo_state.moc"
