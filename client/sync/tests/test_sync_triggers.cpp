#include "encryption/encryption.h"
#include "encryption/session_encryption.h"
#include "store/storage.h"
#include "support/engine_rig.h"
#include "support/virtual_scheduler.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using tandry::testing::EngineRig;
using tandry::testing::VirtualScheduler;

// The engine on a client whose channel never reaches a server: the timing rules of an opened session, what
// becomes of a message the channel refuses, and what the window's focus changes.
class SyncTriggersTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QNetworkAccessManager network;
    VirtualScheduler clock;
    std::unique_ptr<EngineRig> rig;

    void activity(bool thinking, qint64 at) {
        rig->sync->handleEphemeralUpdate(QJsonObject{{"type", "activity"},
                                                     {"id", "s1"},
                                                     {"active", true},
                                                     {"activeAt", double(at)},
                                                     {"thinking", thinking}});
    }

private slots:
    void init() {
        clock = VirtualScheduler{};
        EngineRig::Options options;
        options.folder = dir.path();
        options.network = &network;
        options.clock = &clock;
        options.keychain = "TandryTriggers";
        rig = std::make_unique<EngineRig>(options);
        rig->start();
        rig->sync->encryption()->initializeSessions({{"s1", SecureBytes(QByteArray(32, 'k'))}});
        Session session;
        session.record = {
            {"id", "s1"}, {"active", true}, {"activeAt", 1}, {"createdAt", 1}, {"updatedAt", 1}};
        rig->storage->applySessions({session});
    }

    void cleanup() { rig.reset(); }

    void anOpenSessionIsReadEvery30sIdleAnd5sThinkingWhileActive() {
        const QString timer = "open-session-refetch";
        rig->sync->setOpenSession("s1");
        QCOMPARE(clock.dueIn(timer), 30000);
        activity(true, 100);
        QCOMPARE(rig->storage->session("s1")->thinking, true);
        QCOMPARE(clock.dueIn(timer), 5000);
        clock.advanceBy(5000);
        QVERIFY(!rig->sync->awaitMessages("s1").isReady()); // the re-read is under way
        QCOMPARE(clock.dueIn(timer), 5000);

        rig->sync->setAppState("background");
        QCOMPARE(clock.dueIn(timer), -1);
        rig->sync->setAppState("active");
        QCOMPARE(clock.dueIn(timer), 5000);
        activity(false, 200);
        QCOMPARE(clock.dueIn(timer), 30000);
        rig->sync->setOpenSession({});
        QCOMPARE(clock.dueIn(timer), -1);
    }

    // An agent at work reports activity every second: the re-read keeps its rhythm and changes period only
    // when `thinking` flips.
    void steadyActivityLeavesTheReReadOnItsRhythm() {
        const QString timer = "open-session-refetch";
        rig->sync->setOpenSession("s1");
        for (int second = 1; second <= 29; ++second) {
            clock.advanceBy(1000);
            activity(false, second * 1000);
        }
        QCOMPARE(clock.dueIn(timer), 1000);
        QVERIFY(rig->sync->awaitMessages("s1").isReady()); // not read yet
        clock.advanceBy(1000);
        QVERIFY(!rig->sync->awaitMessages("s1").isReady()); // the 30 s re-read is under way
        QCOMPARE(clock.dueIn(timer), 30000);

        activity(true, 31000); // the flip re-arms with the short period, at once
        QCOMPARE(clock.dueIn(timer), 5000);
        for (int second = 32; second <= 35; ++second) {
            clock.advanceBy(1000);
            activity(true, second * 1000);
        }
        QCOMPARE(clock.dueIn(timer), 1000);
    }

    // Written while the channel is down (here it never connects): each message waits, marked unsent, and
    // nothing goes to the channel until it is connected.
    void messagesWrittenWhileTheChannelIsDownWait() {
        QSignalSpy changes(rig->sync.get(), &Sync::deliveryChanged);
        QCoro::waitFor(rig->sync->sendMessage("s1", QString(1'100'000, 'x')));
        QCOMPARE(rig->sync->delivery("local-1"), Delivery::Unsent);
        QVERIFY(!rig->sync->isFailedDelivery("local-1"));
        QCoro::waitFor(rig->sync->sendMessage("s1", "a short one"));
        QVERIFY(rig->sync->isPendingDelivery("local-2"));
        QVERIFY(!rig->sync->isFailedDelivery("local-2"));
        QCOMPARE(rig->storage->sessionMessages("s1")->messages.items().size(), 2); // both echoes stay
        QCOMPARE(changes.size(), 2);
    }

    // Losing the focus is not going to the background: the open session keeps its re-read, focusing again
    // re-reads nothing, but a reply that arrives meanwhile is announced (with what opens it).
    void anUnfocusedWindowSyncsButIsNotLookedAt() {
        const QString timer = "open-session-refetch";
        rig->sync->setOpenSession("s1");
        clock.advanceBy(10000);
        QCOMPARE(clock.dueIn(timer), 20000);
        rig->sync->setPresence(appPresenceOf({true, false, false}));
        QCOMPARE(rig->sync->appState(), QString("active"));
        QCOMPARE(clock.dueIn(timer), 20000);

        QSignalSpy notifications(rig->sync.get(), &Sync::notificationRequested);
        const auto encryptor = rig->sync->encryption()->getSessionEncryption("s1");
        const QJsonObject reply{
            {"role", "agent"},
            {"content",
             QJsonObject{
                 {"type", "output"},
                 {"data", QJsonObject{{"type", "assistant"},
                                      {"uuid", "u1"},
                                      {"parentUuid", QJsonValue::Null},
                                      {"message", QJsonObject{{"role", "assistant"},
                                                              {"model", "m"},
                                                              {"content", QJsonArray{QJsonObject{
                                                                              {"type", "text"},
                                                                              {"text", "Done."}}}}}}}}}}};
        const QJsonObject message{
            {"id", "m1"},
            {"seq", 1},
            {"localId", QJsonValue::Null},
            {"content", QJsonObject{{"t", "encrypted"}, {"c", encryptor->encryptRawRecord(reply)}}},
            {"createdAt", 500}};
        rig->sync->handleUpdate(
            QJsonObject{{"id", "up1"},
                        {"seq", 1},
                        {"createdAt", 500},
                        {"body", QJsonObject{{"t", "new-message"}, {"sid", "s1"}, {"message", message}}}});
        QCoro::waitFor(rig->sync->awaitUpdates());
        QCOMPARE(notifications.size(), 1);
        QCOMPARE(notifications.first().at(1).toString(), QString("Done."));
        QCOMPARE(notifications.first().at(2).toJsonObject(),
                 (QJsonObject{{"sessionId", "s1"}, {"messageId", "m1"}, {"type", "ai-response"}}));

        rig->sync->setPresence(appPresenceOf({true, false, true}));
        QVERIFY(rig->sync->isLooking());
        QCOMPARE(clock.dueIn(timer), 20000); // not restarted: nothing is re-read on focus
        rig->sync->setPresence(appPresenceOf({true, true, false}));
        QCOMPARE(rig->sync->appState(), QString("background"));
        QCOMPARE(clock.dueIn(timer), -1);
    }

    void quietActivityReachesTheStoreInOneBatch() {
        activity(false, 100); // first sight: at once
        int changes = 0;
        connect(rig->storage.get(), &Storage::sessionsChanged, this, [&] { ++changes; });
        for (int i = 1; i <= 10; ++i)
            activity(false, 100 + i * 100);
        QCOMPARE(changes, 0);
        clock.advanceBy(2000);
        QCOMPARE(changes, 1);
        QCOMPARE(rig->storage->session("s1")->activeAt(), 1100.0);
        activity(true, 1200); // a flip goes through at once
        QCOMPARE(changes, 2);
    }
};

QTEST_GUILESS_MAIN(SyncTriggersTest)
#include "test_sync_triggers.moc"
