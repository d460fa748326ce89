#include "frame/permission_indicator.h"
#include "store/key_value_store.h"
#include "store/persistence.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A store with no sync engine behind it: synced settings apply locally.
inline tandry::Storage::Hooks standalone() {
    tandry::Storage::Hooks hooks;
    hooks.standalone = true;
    return hooks;
}

using namespace tandry;
using namespace tandry::frame;

namespace {

Session session(const QString& id, bool active, bool pending, double version) {
    Session s;
    s.record = {
        {"id", id}, {"active", active}, {"createdAt", 1}, {"updatedAt", 1}, {"agentStateVersion", version}};
    if (pending)
        s.agentState = {{"requests", QJsonObject{{"r1", QJsonObject{{"tool", "Bash"}}}}}};
    else
        s.agentState = {{"requests", QJsonObject{}}};
    return s;
}

} // namespace

// The window icon follows one condition: an online session waits for a permission answer.
class TestPermissionIndicator : public QObject {
    Q_OBJECT
private slots:
    void followsPendingRequestsOfOnlineSessions() {
        QTemporaryDir dir;
        KeyValueStore kv(dir.path(), "default");
        Persistence persistence(kv);
        Storage storage(persistence, standalone());
        PermissionIndicator indicator(&storage);
        QSignalSpy changes(&indicator, &PermissionIndicator::activeChanged);
        storage.applySessions({session("offline", false, true, 1)});
        QVERIFY(!indicator.active()); // an offline session's request does not count
        storage.applySessions({session("a", true, true, 1)});
        QVERIFY(indicator.active());
        storage.applySessions({session("a", true, false, 2)}); // the last request answered
        QVERIFY(!indicator.active());
        QCOMPARE(changes.count(), 2);
    }

    // One session's change among many: it alone can start the wait; an answer ends it only when no other
    // online session still waits.
    void oneSessionsChangeAmongMany() {
        QTemporaryDir dir;
        KeyValueStore kv(dir.path(), "default");
        Persistence persistence(kv);
        Storage storage(persistence, standalone());
        std::vector<Session> sessions;
        for (int i = 0; i < 50; ++i)
            sessions.push_back(session(QStringLiteral("s%1").arg(i), true, false, 1));
        storage.applySessions(sessions);
        PermissionIndicator indicator(&storage);
        QSignalSpy changes(&indicator, &PermissionIndicator::activeChanged);
        QVERIFY(!indicator.active());
        storage.applySessions({session("s7", true, true, 2)});
        QVERIFY(indicator.active());
        storage.applySessions({session("s30", true, true, 2)});
        storage.applySessions({session("s7", true, false, 3)});
        QVERIFY(indicator.active());                             // s30 still waits
        storage.applySessions({session("s30", false, true, 3)}); // gone offline with its request
        QVERIFY(!indicator.active());
        QCOMPARE(changes.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPermissionIndicator)
#include "test_permission_indicator.moc"
