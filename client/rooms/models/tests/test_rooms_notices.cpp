#include "../../tests/support/rooms_fixture.h"
#include "rooms/models/active_thread.h"
#include "rooms/models/rooms_notices.h"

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
        f.rooms.appendMessagesToThread(devThread, "local", {reply("a-1", "Coder", "old")});
        bool active = true;
        RoomsNotices notices(f.rooms, [&] { return active; });
        QSignalSpy spy(&notices, &RoomsNotices::notificationRequested);

        setActiveRoomsThread(devThread);
        f.rooms.appendMessagesToThread(devThread, "local", {reply("a-2", "Coder", "on screen")});
        QCOMPARE(spy.size(), 0);

        active = false; // the program went to the background: the open thread notifies too
        f.rooms.appendMessagesToThread(devThread, "local", {reply("a-3", "Coder", "while away [[REACT:👍]]")});
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), "Coder in #dev");
        QCOMPARE(spy.at(0).at(1).toString(), "while away");
        QCOMPARE(spy.at(0).at(2).toJsonObject().value("roomsThreadId").toString(), devThread);

        active = true;
        QJsonObject system = reply("s-4", "Coder", "joined");
        system.insert("system", true);
        f.rooms.appendMessagesToThread(coderThread, "local",
                                       {QJsonObject{{"id", "u-5"}, {"role", "user"}, {"content", "hi"}},
                                        system, reply("a-6", "Coder", "hello")});
        QCOMPARE(spy.size(), 2); // only the reply
        QCOMPARE(spy.at(1).at(0).toString(), "Coder");
        setActiveRoomsThread({});

        QCOMPARE(RoomsNotices::routeFor(f.rooms, devThread),
                 "/rooms?channelId=" + dev.value("id").toString());
        QCOMPARE(RoomsNotices::routeFor(f.rooms, coderThread),
                 "/rooms?agentId=" + coder.value("id").toString());
        QCOMPARE(RoomsNotices::routeFor(f.rooms, "nothing"), "/rooms");
    }
};

QTEST_GUILESS_MAIN(TestRoomsNotices)
#include "test_rooms_notices.moc"
