#include "rooms/rooms_service.h"
#include "rooms/rooms_storage.h"
#include "standin.h"
#include "support/fake_rooms_remote.h"
#include "support/rooms_fixture.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace tandry;
using namespace tandry::rooms;
using namespace tandry::testing;

// Rooms ended (the page closed) while its calls to the stand-in are still out: the answers that come later
// and the timers left behind touch nothing that is gone and change nothing.
class ServiceLifetimeTest : public QObject {
    Q_OBJECT
    StandIn standIn;
    StandIn::Account account;
    AuthCredentials credentials;

    std::unique_ptr<RoomsService> serviceFor(RoomsFixture& device, FakeScheduler& timers) {
        return std::make_unique<RoomsService>(RoomsService::Dependencies{
            standIn.network(), [this] { return standIn.url(); }, &device.rooms, &timers, nullptr,
            Backoff(BackoffOptions{{}, 50, {}, {}}), QTimeZone::utc(), "device", 20000});
    }
    QJsonObject relayState() {
        return standIn.control("GET", "/control/accounts/" + account.id + "/agent").toObject();
    }
    void script(const QJsonArray& turns) {
        standIn.control("POST", "/control/accounts/" + account.id + "/agent/script",
                        QJsonObject{{"turns", turns}});
    }
    QJsonArray held(const StandIn::Account& owner) {
        return standIn.control("GET", "/control/accounts/" + owner.id + "/rest-holds")
            .toObject()
            .value("held")
            .toArray();
    }
    void hold(const StandIn::Account& owner, const QJsonArray& prefixes) {
        standIn.control("PUT", "/control/accounts/" + owner.id + "/rest-holds",
                        QJsonObject{{"prefixes", prefixes}});
    }
    // Every held call was closed by the client (well inside any time-out of its own).
    bool allClosed(const StandIn::Account& owner) {
        return QTest::qWaitFor(
            [&] {
                const QJsonArray calls = held(owner);
                return std::all_of(calls.begin(), calls.end(), [](const QJsonValue& call) {
                    return call.toObject().value("closedByClient").toBool();
                });
            },
            3000);
    }
    QStringList texts(const RoomsFixture& device, const QString& threadId) {
        QStringList out;
        for (const QJsonValue& message : device.rooms.thread(threadId)->value("messages").toArray())
            out.append(message.toObject().value("content").toString());
        return out;
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
        account = standIn.createAccount();
        credentials = {account.token, account.secret};
    }

    void endedMidPull() {
        RoomsFixture device;
        FakeScheduler timers;
        device.rooms.seedDefaultRooms();
        const QString agentsBefore = *device.store->get(kAgentsKey);
        auto service = serviceFor(device, timers);
        service->start(credentials);
        QVERIFY(service->sync().isPulling());
        service.reset();
        QTest::qWait(300);
        QCOMPARE(*device.store->get(kAgentsKey), agentsBefore);
        QVERIFY(!timers.isPending("rooms-pull") && !timers.isPending("rooms-tick"));
    }

    void endedMidChatAndMidRetryWait() {
        RoomsFixture device;
        FakeScheduler timers;
        device.rooms.seedDefaultRooms();
        const QString thread = device.agentNamed("Claude").value("threadId").toString();
        auto service = serviceFor(device, timers);
        service->start(credentials);

        // Long enough that the answer cannot come before the end below, however slow the machine.
        script({QJsonObject{{"reply", "Late"}, {"delayMs", 3000}}});
        const int before = relayState().value("calls").toInt();
        service->dispatch().send(thread, "hello");
        QTRY_VERIFY_WITH_TIMEOUT(relayState().value("calls").toInt() > before, 10000); // the turn runs
        service.reset();
        QTest::qWait(500);
        QCOMPARE(texts(device, thread), QStringList{"hello"});

        service = serviceFor(device, timers);
        service->start(credentials);
        script({QJsonObject{{"reply", "Lost"}, {"dropAnswer", true}}});
        device.now += 1000;
        service->dispatch().send(thread, "again");
        QTRY_VERIFY_WITH_TIMEOUT(timers.isPending("rooms-retry"), 10000);
        const int calls = relayState().value("calls").toInt();
        service.reset();
        timers.fire("rooms-retry"); // a wait left behind ends without asking again
        QTest::qWait(200);
        QCOMPARE(relayState().value("calls").toInt(), calls);
        QCOMPARE(texts(device, thread), (QStringList{"hello", "again"}));
    }

    // A sign-out while a pull, a chat and an activity poll wait on a server that never answers: stop() closes
    // them all, leaves nothing to fire, writes nothing, and a later start works as the first did.
    void stopEndsEverythingStillOut() {
        const StandIn::Account owner = standIn.createAccount();
        const AuthCredentials signedIn{owner.token, owner.secret};
        RoomsFixture device;
        FakeScheduler timers;
        device.rooms.seedDefaultRooms();
        const QString thread = device.agentNamed("Claude").value("threadId").toString();
        const QString agentsBefore = *device.store->get(kAgentsKey);
        auto service = serviceFor(device, timers);
        hold(owner, {"/v1/kv", "/v1/agent"});
        service->start(signedIn);
        service->dispatch().send(thread, "hello");
        service->activity().start({{"claude", "claude", "tui", {}}});
        QTRY_COMPARE_WITH_TIMEOUT(held(owner).size(), 3, 10000); // a read of the pull, the chat, the poll
        QVERIFY(service->sync().isPulling());

        service->stop();

        QVERIFY(!service->isStarted());
        QVERIFY(allClosed(owner));
        QVERIFY(timers.pending.empty()); // no pull, tick, push, retry or poll left
        QVERIFY(!service->activity().isPolling());
        QTest::qWait(300);
        QCOMPARE(held(owner).size(), 3); // nothing tried again
        QCOMPARE(*device.store->get(kAgentsKey), agentsBefore);
        QCOMPARE(texts(device, thread), QStringList{"hello"}); // no failure line for an ended chat

        hold(owner, {});
        service->start(signedIn);
        QTRY_VERIFY_WITH_TIMEOUT(service->sync().pushesEnabled(), 10000);
        device.now += 1000;
        service->dispatch().send(thread, "again");
        QTRY_COMPARE_WITH_TIMEOUT(texts(device, thread).size(), 3, 10000);
        QVERIFY(texts(device, thread).last().startsWith("Echo: "));
    }

    // Rooms ended while its calls wait on a server that never answers: their connections close with it.
    void destroyedMidCallClosesItsCalls() {
        const StandIn::Account owner = standIn.createAccount();
        RoomsFixture device;
        FakeScheduler timers;
        device.rooms.seedDefaultRooms();
        const QString thread = device.agentNamed("Claude").value("threadId").toString();
        auto service = serviceFor(device, timers);
        hold(owner, {"/v1/kv", "/v1/agent"});
        service->start({owner.token, owner.secret});
        service->dispatch().send(thread, "hello");
        QTRY_COMPARE_WITH_TIMEOUT(held(owner).size(), 2, 10000);
        service.reset();
        QVERIFY(allClosed(owner));
        QTest::qWait(300);
        QCOMPARE(held(owner).size(), 2);
        QCOMPARE(texts(device, thread), QStringList{"hello"});
        hold(owner, {});
    }
};

QTEST_GUILESS_MAIN(ServiceLifetimeTest)
#include "test_service_lifetime.moc"
