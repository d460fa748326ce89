#include "store/key_value_store.h"
#include "store/message_list_model.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "support/records.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {

Session session(const QString& id, double updatedAt, bool active = false) {
    Session s;
    s.record = {{"id", id},
                {"createdAt", updatedAt},
                {"updatedAt", updatedAt},
                {"active", active},
                {"activeAt", updatedAt}};
    s.metadata = QJsonObject{{"path", "/home/me/" + id}, {"host", "h"}};
    return s;
}

struct Fixture {
    QTemporaryDir dir;
    KeyValueStore kv{dir.path(), "default"};
    Persistence persistence{kv};
    Storage storage{persistence, hooks()};

    static Storage::Hooks hooks() {
        Storage::Hooks h;
        h.now = [] {
            return qint64(10 * 86'400'000LL);
        };
        h.zone = QTimeZone::utc();
        h.standalone = true;
        return h;
    }
};

QStringList column(const QAbstractItemModel& model, int role) {
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row, 0), role).toString();
    return out;
}

} // namespace

class TestModels : public QObject {
    Q_OBJECT
private slots:
    void messageListFollowsChangesRowByRow() {
        Fixture f;
        f.storage.applySessions({session("a", 1)});
        f.storage.applyMessages("a",
                                {userRecord("m1", 10, "first"), agentRecord("m2", 20, {call("t", "Bash")})});
        MessageListModel model(f.storage);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSessionId("a");
        QVERIFY(model.isLoaded());
        QCOMPARE(column(model, MessageListModel::KindRole), (QStringList{"tool-call", "user-text"}));

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        f.storage.applyMessages("a", {agentRecord("m3", 30, {text("newest")})});
        f.storage.applyMessages("a", {agentRecord("m0", 5, {text("late but old")})});
        f.storage.applyMessages("a", {agentRecord("m4", 31, {result("t", "ok")})});
        f.storage.applyMessages("b", {userRecord("x", 1, "other session")});
        QCOMPARE(reset.count(), 0);
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0); // newest at the top
        QCOMPARE(inserted.at(1).at(1).toInt(), 3); // an older record goes below the others
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(1), MessageListModel::ToolRole).toMap().value("state"),
                 QVariant("completed"));
        QCOMPARE(column(model, MessageListModel::TextRole),
                 (QStringList{"newest", "", "first", "late but old"}));

        f.storage.deleteSession("a");
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.isLoaded());
    }

    void messageListTakesAFirstLoadInOneReset() {
        Fixture f;
        MessageListModel model(f.storage);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSessionId("a");
        QVERIFY(!model.isLoaded());
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        std::vector<NormalizedMessage> records;
        for (int i = 0; i < 50; ++i)
            records.push_back(userRecord(QString("m%1").arg(i), i, QString::number(i)));
        f.storage.applyMessages("a", records);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 50);
        QCOMPARE(model.data(model.index(0), MessageListModel::TextRole).toString(), QString("49"));
        QVERIFY(model.isLoaded());
    }
};

QTEST_GUILESS_MAIN(TestModels)
#include "test_models.moc"
