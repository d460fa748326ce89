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

// A session holding a prompt and a running Bash call, open in a message list model that a tester checks.
struct OpenSession : Fixture {
    OpenSession() {
        storage.applySessions({session("a", 1)});
        storage.applyMessages("a",
                              {userRecord("m1", 10, "first"), agentRecord("m2", 20, {call("t", "Bash")})});
        model.setSessionId("a");
    }
    MessageListModel model{storage};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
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
        OpenSession f;
        MessageListModel& model = f.model;
        QVERIFY(model.isLoaded());
        QCOMPARE(column(model, MessageListModel::KindRole), (QStringList{"tool-call", "user-text"}));

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        f.storage.applyMessages("a", {agentRecord("m3", 30, {text("newest")})});
        f.storage.applyMessages("a", {agentRecord("m0", 5, {text("late but old")})});
        f.storage.applyMessages("a", {agentRecord("m4", 31, {result("t", "ok")})});
        f.storage.applyMessages("b", {userRecord("x", 1, "other session")});
        // The changes that follow the first within its frame reach the view at the frame's end.
        // (A slow machine may end a frame between two of them: the wait is for all of them, not the rows
        // only.)
        QTRY_COMPARE(model.rowCount(), 4);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0); // newest at the top
        QCOMPARE(inserted.at(1).at(1).toInt(), 3); // an older record goes below the others
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(1), MessageListModel::ToolRole).toMap().value("state"),
                 QVariant("completed"));
        QCOMPARE(column(model, MessageListModel::TextRole),
                 (QStringList{"newest", "", "first", "late but old"}));

        f.storage.deleteSession("a");
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.isLoaded());
    }

    // Replies streamed faster than frames are drawn: whatever arrives within a frame reaches the view as one
    // change (the rows in runs), in the store's order, with nothing lost or left behind.
    void messageListTakesABurstAsOneChange() {
        OpenSession f;
        MessageListModel& model = f.model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // The first shows at once; the rest, in the same frame, wait for its end.
        f.storage.applyMessages("a", {agentRecord("r0", 100, {text("reply 0")})});
        QCOMPARE(model.rowCount(), 3);
        const int burst = 500;
        for (int i = 1; i < burst; ++i) {
            f.storage.applyMessages(
                "a", {agentRecord(QString("r%1").arg(i), 100 + i, {text(QString("reply %1").arg(i))})});
            if (i == 200) {
                // Within the burst: an old record that goes below the rest, the running call's result, and
                // a call that starts and ends inside the burst.
                f.storage.applyMessages("a", {agentRecord("old", 5, {text("late but old")})});
                f.storage.applyMessages("a", {agentRecord("m2r", 21, {result("t", "ok")})});
                f.storage.applyMessages("a", {agentRecord("c", 100 + i, {call("t2", "Read")})});
                f.storage.applyMessages("a", {agentRecord("cr", 100 + i, {result("t2", "done")})});
            }
        }
        const QList<MessagePtr> stored = f.storage.sessionMessages("a")->messages.items();
        QCOMPARE(stored.size(), 2 + burst + 2);
        QTRY_COMPARE(model.rowCount(), int(stored.size()));

        QStringList storedIds, storedTexts;
        for (const MessagePtr& message : stored) {
            storedIds << message->id;
            storedTexts << message->text;
        }
        QCOMPARE(column(model, MessageListModel::MessageIdRole), storedIds);
        QCOMPARE(column(model, MessageListModel::TextRole), storedTexts);
        QCOMPARE(model.data(model.index(0), MessageListModel::TextRole).toString(),
                 QString("reply %1").arg(burst - 1));
        QCOMPARE(model.data(model.index(model.rowCount() - 1), MessageListModel::TextRole).toString(),
                 QString("late but old"));
        for (const QString& name : {QString("Bash"), QString("Read")}) {
            int calls = 0;
            for (int row = 0; row < model.rowCount(); ++row) {
                const QVariantMap tool = model.data(model.index(row), MessageListModel::ToolRole).toMap();
                if (tool.value("name").toString() == name) {
                    QCOMPARE(tool.value("state"), QVariant("completed"));
                    ++calls;
                }
            }
            QCOMPARE(calls, 1);
        }
        QCOMPARE(reset.count(), 0);
        // One row at once, then the rest in runs: the new ones at the top and the old one at the bottom.
        QVERIFY2(inserted.count() <= 3, qPrintable(QString::number(inserted.count())));
        int rowsInserted = 0;
        for (const QList<QVariant>& signal : inserted)
            rowsInserted += signal.at(2).toInt() - signal.at(1).toInt() + 1;
        QCOMPARE(rowsInserted, burst + 2);
        QCOMPARE(changed.count(), 1); // the first call's result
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
