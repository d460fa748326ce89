/*
 * Checks which new messages in the rooms storage raise a notification, what it says, and which
 * screen route belongs to a thread. RoomsNotices watches a storage and weighs each new reply
 * against two things: the callback telling whether the program is active, and the thread set with
 * setActiveRoomsThread. The second test puts two storages behind one fake server, so that messages
 * pulled by sync can be told apart from replies that arrive through the inbox.
 */
#include "../../tests/support/fake_rooms_remote.h"
#include "../../tests/support/rooms_fixture.h"
#include "rooms/models/active_thread.h"
#include "rooms/models/rooms_notices.h"
#include "rooms/rooms_sync.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

class TestRoomsNotices : public QObject {
    Q_OBJECT

    static QJsonObject reply(const QString& id, const QString& author, const QString& content) {
        return {{"id", id}, {"role", "assistant"}, {"authorName", author}, {"content", content}};
    }

private slots:
    void newRepliesOutsideTheThreadOnScreen() {
        RoomsFixture f;
        const QJsonObject coder = f.rooms.createAgent({{"name", "Coder"}});
        const QJsonObject dev = f.rooms.createChannel("dev", {coder.value("id").toString()});
        const QString devThread = dev.value("threadId").toString();
        const QString coderThread = coder.value("threadId").toString();
        // Stored before the notices object exists, so it can raise nothing and only gives the
        // thread a past.
        f.rooms.appendMessagesToThread(devThread, "local", {reply("a-1", "Coder", "old")});
        bool active = true;
        // The flag is captured by reference, so assigning to it later changes what the notices see
        // without building them again.
        RoomsNotices notices(f.rooms, [&] { return active; });
        QSignalSpy spy(&notices, &RoomsNotices::notificationRequested);

        // This is a free function, not part of the notices object, so the value outlives a test
        // unless cleared; the empty call further down does that.
        setActiveRoomsThread(devThread);
        f.rooms.appendMessagesToThread(devThread, "local", {reply("a-2", "Coder", "on screen")});
        QCOMPARE(spy.size(), 0);

        active = false; // the program went to the background: the open thread notifies too
        f.rooms.appendMessagesToThread(devThread, "local", {reply("a-3", "Coder", "while away [[REACT:👍]]")});
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), "Coder in #dev");
        // The reaction marker and the blank before it are removed from the text shown.
        QCOMPARE(spy.at(0).at(1).toString(), "while away");
        // The third argument carries the thread id, which is what routeFor needs to find the
        // screen.
        QCOMPARE(spy.at(0).at(2).toJsonObject().value("roomsThreadId").toString(), devThread);

        active = true;
        QJsonObject system = reply("s-4", "Coder", "joined");
        system.insert("system", true);
        // One append with three kinds of message: the user's own line and the system line stay
        // silent, so the count goes from 1 to 2, not to 4.
        f.rooms.appendMessagesToThread(coderThread, "local",
                                       {QJsonObject{{"id", "u-5"}, {"role", "user"}, {"content", "hi"}},
                                        system, reply("a-6", "Coder", "hello")});
        QCOMPARE(spy.size(), 2); // only the reply
        // A reply in an agent's own thread is titled with the name alone; "in #dev" is added only
        // for a channel.
        QCOMPARE(spy.at(1).at(0).toString(), "Coder");
        setActiveRoomsThread({});

        QCOMPARE(RoomsNotices::routeFor(f.rooms, devThread),
                 "/rooms?channelId=" + dev.value("id").toString());
        QCOMPARE(RoomsNotices::routeFor(f.rooms, coderThread),
                 "/rooms?agentId=" + coder.value("id").toString());
        // An unknown thread leads to the plain rooms screen instead of an empty id.
        QCOMPARE(RoomsNotices::routeFor(f.rooms, "nothing"), "/rooms");
    }

    // A device just linked pulls the account's threads: forty old replies are history, not forty
    // notifications. A reply that reaches the account through this device (here from the reply inbox)
    // still notifies, once.
    void historyFromSyncNeverNotifies() {
        FakeRoomsRemote server;
        FakeScheduler oldTimers, newTimers;
        RoomsFixture old;
        RoomsSync oldSync(old.rooms, server, accountSealer(), oldTimers, "old");
        const QJsonObject coder = old.rooms.createAgent({{"name", "Coder"}});
        const QString thread = coder.value("threadId").toString();
        QList<QJsonObject> history;
        for (int i = 0; i < 40; ++i)
            history.append(reply(QString("a-%1-x-abcd").arg(old.now - 40000 + i * 1000), "Coder",
                                 QString("reply %1").arg(i)));
        old.rooms.appendMessagesToThread(thread, "local", history);
        // This pull must also carry the old device's history up to the server, since the linked
        // device finds its forty replies there.
        QCoro::waitFor(oldSync.pull());

        RoomsFixture linked;
        linked.now = old.now + 60000;
        RoomsSync sync(linked.rooms, server, accountSealer(), newTimers, "linked");
        // The program counts as inactive, so no reply is held back for being on screen; silence
        // after the pull can come only from how the messages arrived.
        RoomsNotices notices(linked.rooms, [] { return false; });
        QSignalSpy spy(&notices, &RoomsNotices::notificationRequested);
        QCoro::waitFor(sync.pull());
        // Shows first that the history did arrive, for otherwise a count of zero would prove
        // nothing.
        QCOMPARE(linked.rooms.thread(thread)->value("messages").toArray().size(), 40);
        QCOMPARE(spy.size(), 0);

        server.inbox = {InboxReply{"r-1", thread, coder.value("id").toString(), "Fresh from the relay.", 0}};
        QCoro::waitFor(sync.drainReplyInbox());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(1).toString(), "Fresh from the relay.");
        // The same inbox again (the next drain): nothing new.
        QCoro::waitFor(sync.drainReplyInbox());
        QCOMPARE(spy.size(), 1);
    }
};

// waitFor runs an event loop, which needs the application object this macro creates; no windows
// are involved.
QTEST_GUILESS_MAIN(TestRoomsNotices)
#include "test_rooms_notices.moc"
