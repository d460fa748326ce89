#include "session/session_history_model.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;

namespace {

Storage::Hooks standalone() {
    Storage::Hooks hooks;
    hooks.standalone = true;
    return hooks;
}

// Sessions s0..s(count-1), one an hour apart back from now, so that they spread over a few days.
Session session(int i, qint64 now, int seq = 1) {
    Session s;
    const double at = double(now - qint64(i) * 3'600'000);
    s.record = {{"id", QStringLiteral("s%1").arg(i)},
                {"createdAt", at},
                {"updatedAt", at},
                {"active", false},
                {"activeAt", at},
                {"seq", seq}};
    s.metadata = QJsonObject{{"path", QStringLiteral("/home/me/p%1").arg(i)}, {"homeDir", "/home/me"}};
    return s;
}

std::vector<Session> sessions(int count, qint64 now, int seq = 1) {
    std::vector<Session> out;
    for (int i = 0; i < count; ++i)
        out.push_back(session(i, now, seq));
    return out;
}

// The model's rows, as the list sees them.
QStringList shown(const SessionHistoryModel& model) {
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex at = model.index(i);
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(at.data(SessionHistoryModel::KindRole).toString(),
                        at.data(SessionHistoryModel::TitleRole).toString(),
                        at.data(SessionHistoryModel::SubtitleRole).toString(),
                        at.data(SessionHistoryModel::SessionIdRole).toString())
                   .arg(at.data(SessionHistoryModel::GroupFirstRole).toBool())
                   .arg(at.data(SessionHistoryModel::GroupLastRole).toBool());
    }
    return out;
}

// The rows built afresh from the store.
QStringList expected(const Storage& storage) {
    QStringList out;
    for (const HistoryRow& row : historyRows(storage.allSessions(), storage.now(), storage.zone()))
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(row.heading ? "heading" : "session", row.title, row.subtitle, row.sessionId)
                   .arg(row.groupFirst)
                   .arg(row.groupLast);
    return out;
}

} // namespace

// The recent-sessions list follows the store row by row: a refresh of every session signals only the rows
// that changed, and who is listed where moves, enters or leaves without resetting the list.
class SessionHistoryModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<KeyValueStore> kv;
    std::unique_ptr<Persistence> persistence;
    std::unique_ptr<Storage> storage;
    qint64 now = 0;

    struct Signals {
        QSignalSpy resets, changes, inserts, removals, moves;
        explicit Signals(SessionHistoryModel& model)
            : resets(&model, &QAbstractItemModel::modelReset)
            , changes(&model, &QAbstractItemModel::dataChanged)
            , inserts(&model, &QAbstractItemModel::rowsInserted)
            , removals(&model, &QAbstractItemModel::rowsRemoved)
            , moves(&model, &QAbstractItemModel::rowsMoved) {}
        int structural() const {
            return int(resets.size() + inserts.size() + removals.size() + moves.size());
        }
    };

private slots:
    void init() {
        storage.reset();
        dir = std::make_unique<QTemporaryDir>();
        kv = std::make_unique<KeyValueStore>(dir->path(), "default");
        persistence = std::make_unique<Persistence>(*kv);
        storage = std::make_unique<Storage>(*persistence, standalone());
        now = QDateTime::currentMSecsSinceEpoch();
        storage->applySessions(sessions(200, now));
        storage->applyReady();
    }

    // Every session given again (a refresh): nothing to signal; one renamed: its row alone.
    void refreshSignalsOnlyChangedRows() {
        SessionHistoryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStorageObject(storage.get());
        QCOMPARE(shown(model), expected(*storage));
        Signals spy(model);

        storage->applySessions(sessions(200, now, 2));
        QCoreApplication::processEvents();
        QCOMPARE(spy.structural(), 0);
        QCOMPARE(spy.changes.size(), 0);

        std::vector<Session> renamed = sessions(200, now, 3);
        renamed[50].metadata->insert("summary", QJsonObject{{"text", "Renamed"}, {"updatedAt", 1}});
        storage->applySessions(renamed);
        QCoreApplication::processEvents();
        QCOMPARE(spy.structural(), 0);
        QCOMPARE(spy.changes.size(), 1);
        const QModelIndex changed = spy.changes.first().first().value<QModelIndex>();
        QCOMPARE(changed.data(SessionHistoryModel::SessionIdRole).toString(), QString("s50"));
        QCOMPARE(changed.data(SessionHistoryModel::TitleRole).toString(), QString("Renamed"));
        QCOMPARE(shown(model), expected(*storage));
    }

    // Membership and order: an updated session moves to the top, a new one enters, a deleted one leaves,
    // a day's heading goes with its last session; the rows always equal those built afresh.
    void orderAndMembershipWithoutReset() {
        SessionHistoryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStorageObject(storage.get());
        Signals spy(model);

        Session bumped = session(120, now, 2);
        bumped.record.insert("updatedAt", double(now + 1000));
        storage->applySessions({bumped});
        QCoreApplication::processEvents();
        QCOMPARE(spy.moves.size(), 1);
        QCOMPARE(shown(model), expected(*storage));
        QCOMPARE(model.index(1).data(SessionHistoryModel::SessionIdRole).toString(), QString("s120"));

        storage->applySessions({session(300, now)}); // older than every other: a new day at the end
        QCoreApplication::processEvents();
        QVERIFY(spy.inserts.size() >= 1);
        QCOMPARE(shown(model), expected(*storage));

        storage->deleteSession("s300");
        storage->deleteSession("s7");
        QCoreApplication::processEvents();
        QVERIFY(spy.removals.size() >= 2);
        QCOMPARE(shown(model), expected(*storage));
        QCOMPARE(spy.resets.size(), 0);
    }

    // Sessions updated one by one (drafts, modes) fold into one pass of the list, after the store is done.
    void updatesOneByOneFoldIntoOnePass() {
        SessionHistoryModel model;
        model.setStorageObject(storage.get());
        QSignalSpy passes(&model, &SessionHistoryModel::changed);
        for (int i = 0; i < 100; ++i)
            storage->updateSessionDraft(QStringLiteral("s%1").arg(i), QStringLiteral("draft"));
        QCOMPARE(passes.size(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(passes.size(), 1);
    }
};

QTEST_GUILESS_MAIN(SessionHistoryModelTest)
#include "test_session_history_model.moc"
