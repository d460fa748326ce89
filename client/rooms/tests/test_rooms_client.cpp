#include "rooms/rooms_client.h"
#include "store/key_value_store.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;

// What the program holds for the Rooms screens: nothing reaches an agent while the user is signed out.
class RoomsClientTest : public QObject {
    Q_OBJECT

private slots:
    void signedOutSendsNothing() {
        QTemporaryDir folder;
        KeyValueStore store(folder.path(), "rooms");
        QNetworkAccessManager network;
        RoomsClient client({&network, [] { return QStringLiteral("http://127.0.0.1:1"); },
                            [] { return std::optional<AuthCredentials>(); }, &store, nullptr, "device"});
        client.storage().seedDefaultRooms();
        const QJsonObject agent = client.storage().agents().first();
        const QString thread = agent.value("threadId").toString();
        QVERIFY(!client.start());
        client.send(thread, "hello");
        QVERIFY(!client.service().dispatch().isRunning(thread));
        const auto record = client.storage().thread(thread);
        QVERIFY(!record || record->value("messages").toArray().isEmpty());
    }

    // The Rooms badge: replies since each thread was read, over every channel and agent, told on change only.
    void totalUnreadFollowsRepliesAndReading() {
        QTemporaryDir folder;
        KeyValueStore store(folder.path(), "rooms");
        QNetworkAccessManager network;
        RoomsClient client({&network, [] { return QStringLiteral("http://127.0.0.1:1"); },
                            [] { return std::optional<AuthCredentials>(); }, &store, nullptr, "device"});
        client.storage().seedDefaultRooms();
        const QString agentThread = client.storage().agents().first().value("threadId").toString();
        const QString channelThread = client.storage().channels().first().value("threadId").toString();
        QCOMPARE(client.property("totalUnread").toInt(), 0);
        QSignalSpy changed(&client, &RoomsClient::totalUnreadChanged);
        const auto reply = [](const QString& id) {
            return QJsonObject{{"id", id}, {"role", "assistant"}, {"content", "done"}};
        };

        client.storage().appendMessagesToThread(agentThread, "local", {reply("a-1"), reply("a-2")});
        QCOMPARE(client.totalUnread(), 2);
        QCOMPARE(changed.count(), 1);
        client.storage().appendMessagesToThread(channelThread, "local", {reply("c-1")});
        QCOMPARE(client.totalUnread(), 3);
        QCOMPARE(changed.count(), 2);
        // Writes that leave the count alone stay quiet; a thread of no channel or agent does not count.
        client.storage().setCanvas(agentThread, "notes");
        client.storage().appendMessagesToThread("elsewhere", "local", {reply("x-1")});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(client.totalUnread(), 3);

        client.storage().markThreadRead(agentThread);
        QCOMPARE(client.totalUnread(), 1);
        QCOMPARE(changed.count(), 3);
        client.storage().markThreadRead(channelThread);
        QCOMPARE(client.property("totalUnread").toInt(), 0);
        QCOMPARE(changed.count(), 4);
    }

    // The Rooms tab's working dot: on while any agent works in any thread, told only when that turns.
    void anyThinkingFollowsTheBusyAgents() {
        QTemporaryDir folder;
        KeyValueStore store(folder.path(), "rooms");
        QNetworkAccessManager network;
        RoomsClient client({&network, [] { return QStringLiteral("http://127.0.0.1:1"); },
                            [] { return std::optional<AuthCredentials>(); }, &store, nullptr, "device"});
        QCOMPARE(client.property("anyThinking").toBool(), false);
        QSignalSpy changed(&client, &RoomsClient::anyThinkingChanged);
        struct Step {
            const char* thread;
            const char* agent;
            bool busy;
            bool anyAfter;
            int signalsAfter;
        };
        const Step steps[] = {
            {"t1", "a1", true, true, 1},  // the first agent starts
            {"t2", "a2", true, true, 1},  // a second one in another thread: still on, quiet
            {"t1", "a2", true, true, 1},  // the same agent in two threads counts twice
            {"t1", "a1", false, true, 1}, // one of three stops
            {"t1", "a1", false, true, 1}, // stopping again changes nothing
            {"t2", "a2", false, true, 1}, {"t1", "a2", false, false, 2}, // the last one stops
            {"t3", "a3", true, true, 3},                                 // and a new one starts again
        };
        for (const Step& step : steps) {
            client.storage().setAgentThinking(step.thread, step.agent, step.busy);
            QCOMPARE(client.anyThinking(), step.anyAfter);
            QCOMPARE(changed.count(), step.signalsAfter);
        }
    }
};

QTEST_GUILESS_MAIN(RoomsClientTest)
#include "test_rooms_client.moc"
