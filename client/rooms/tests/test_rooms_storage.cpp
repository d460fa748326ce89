#include "rooms/rooms_defaults.h"
#include "rooms/rooms_ids.h"
#include "support/rooms_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

namespace {
QJsonObject userMessage(const QString& id, const QString& content) {
    return QJsonObject{{"id", id}, {"role", "user"}, {"content", content}, {"imageUris", QJsonArray{}}};
}
} // namespace

class TestRoomsStorage : public QObject {
    Q_OBJECT
private slots:
    void unreadableDocumentsReadAsEmpty_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("agents: bad JSON") << kAgentsKey << "{not json";
        QTest::newRow("agents: array missing") << kAgentsKey << R"({"deleted":["x"]})";
        QTest::newRow("agents: array of wrong type") << kAgentsKey << R"({"agents":{"id":"a"}})";
        QTest::newRow("channels: a bare array") << kChannelsKey << R"([{"id":"c"}])";
        QTest::newRow("threads: order missing") << kThreadsKey << R"({"threads":[{"id":"t"}]})";
        QTest::newRow("threads: bad JSON") << kThreadsKey << "]";
    }
    void unreadableDocumentsReadAsEmpty() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        RoomsFixture f;
        f.store->set(key, stored);
        QVERIFY(f.rooms.agents().isEmpty());
        QVERIFY(f.rooms.channels().isEmpty());
        QVERIFY(f.rooms.threadList().threads.isEmpty());
        QVERIFY(f.rooms.activeThreads(true).isEmpty());
        // The next write replaces the unreadable value with a sound document.
        if (key == kThreadsKey) {
            f.rooms.appendMessagesToThread("t1", "local", {userMessage("u-1", "hi")});
            QCOMPARE(f.rooms.threadList().threadOrder, QStringList{"t1"});
        }
    }

    void objectAndListKeysReadAsEmpty() {
        RoomsFixture f;
        for (const QString& key :
             {kCanvasKey, kMemoryKey, kReadStateKey, kRenderedKey, kAuditKey, kSelfProfileKey})
            f.store->set(key, "\"just text\"");
        QCOMPARE(f.rooms.canvas("t"), QString());
        QCOMPARE(f.rooms.threadMemory("t", "a"), QString());
        QVERIFY(!f.rooms.isReplyRendered("r"));
        QCOMPARE(f.rooms.readArray(kAuditKey).size(), 0);
        QCOMPARE(f.rooms.selfProfile(), (QJsonObject{{"name", "You"}, {"avatarUrl", QJsonValue::Null}}));
    }

    void listenersHearTheirKeyOnly() {
        RoomsFixture f;
        QStringList agentsHeard, allHeard;
        const int agentsId = f.rooms.subscribe(kAgentsKey, [&](const QString& key) { agentsHeard << key; });
        // A listener that unsubscribes the other one while being told must not break the notification.
        int allId = 0;
        allId = f.rooms.subscribe({}, [&](const QString& key) {
            allHeard << key;
            if (key == kCanvasKey)
                f.rooms.unsubscribe(agentsId);
        });
        f.rooms.createAgent({{"name", "A"}});
        f.rooms.setCanvas("t", "x");
        f.rooms.createAgent({{"name", "B"}});
        QCOMPARE(agentsHeard, (QStringList{kAgentsKey}));
        QCOMPARE(allHeard, (QStringList{kAgentsKey, kCanvasKey, kAgentsKey}));
        f.rooms.unsubscribe(allId);
        f.rooms.setCanvas("t", "y");
        QCOMPARE(allHeard.size(), 3);
    }

    void idsCarryTheTime() {
        const qint64 now = 1700000000000;
        const RoomsClock clock{[&] { return now; },
                               [] {
                                   return 7;
                               }};
        QCOMPARE(newAgentId(clock), "agent-1700000000000-777777");
        QCOMPARE(newChannelThreadId(clock), "chan-thread-1700000000000-777777");
        QCOMPARE(newChatThreadId(clock), "thread_1700000000000_777777777");
        QCOMPARE(newAgentReplyId(clock, "agent-1-abc"), "a-1700000000000-agent-1-abc-7777");
        QCOMPARE(newSystemLineId(clock, "cap"), "s-1700000000000-cap");
        QCOMPARE(newWatcherPostId(clock, "wt-5-x"), "w-1700000000000-wt-5-x-7777");
        QCOMPARE(messageTime(newAgentReplyId(clock, "agent-1699999999999-q")), now);
    }

    void messageTimeIsTheFirstLongDigitRun_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("time");
        QTest::newRow("user message") << "u-1700000000123-ab12" << qint64(1700000000123);
        QTest::newRow("short runs skipped") << "x-12345678901-1700000000001" << qint64(1700000000001);
        QTest::newRow("exactly twelve") << "s-100000000000-cmd" << qint64(100000000000);
        QTest::newRow("none") << "local-echo" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("too long for a number") << "u-123456789012345678901234567890" << qint64(0);
    }
    void messageTimeIsTheFirstLongDigitRun() {
        QFETCH(QString, id);
        QFETCH(qint64, time);
        QCOMPARE(messageTime(id), time);
    }

    void seedsDefaultsOncePerDevice() {
        RoomsFixture f;
        f.rooms.seedDefaultRooms();
        f.rooms.seedDefaultRooms();
        const QList<QJsonObject> agents = f.rooms.agents();
        QCOMPARE(agents.size(), 4);
        const QStringList names{"Claude", "Coder", "Reviewer", "Pi"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(agents[i].value("name").toString(), names[i]);
            QCOMPARE(agents[i].value("color").toString(), agentPalette()[i]);
            QCOMPARE(agents[i].value("persona").toString(), defaultPersona(names[i]));
            QCOMPARE(agents[i].value("machineLabel").toString(), "This machine");
        }
        QCOMPARE(agents[3].value("engine").toString(), "pi");
        const QList<QJsonObject> channels = f.rooms.channels();
        QCOMPARE(channels.size(), 2);
        QCOMPARE(channels[0].value("name").toString(), "general");
        QCOMPARE(channels[0].value("agentIds").toArray(),
                 (QJsonArray{agents[0].value("id"), agents[3].value("id")}));
        QCOMPARE(channels[1].value("agentIds").toArray(),
                 (QJsonArray{agents[1].value("id"), agents[2].value("id")}));
    }

    void piTopUp_data() {
        QTest::addColumn<bool>("hasPi");
        QTest::addColumn<bool>("hasGeneral");
        QTest::newRow("already has a pi agent") << true << true;
        QTest::newRow("no general channel") << false << false;
        QTest::newRow("pi joins general") << false << true;
    }
    void piTopUp() {
        QFETCH(bool, hasPi);
        QFETCH(bool, hasGeneral);
        RoomsFixture f;
        f.rooms.setFlag(kSeededKey); // seeded before Pi was a default
        const QString claude =
            f.rooms.createAgent({{"name", "Claude"}, {"engine", "claude"}}).value("id").toString();
        if (hasPi)
            f.rooms.createAgent({{"name", "MyPi"}, {"engine", "pi"}});
        if (hasGeneral)
            f.rooms.createChannel("#general", {claude});
        f.rooms.seedDefaultRooms();
        f.rooms.seedDefaultRooms();
        int pis = 0;
        for (const QJsonObject& agent : f.rooms.agents())
            pis += agent.value("engine").toString() == "pi";
        QCOMPARE(pis, 1);
        if (hasGeneral) {
            const QJsonArray members = f.rooms.channels().first().value("agentIds").toArray();
            QCOMPARE(members.size(), hasPi ? 1 : 2);
            if (!hasPi)
                QCOMPARE(members.last().toString(), f.agentNamed("Pi").value("id").toString());
        }
        QVERIFY(f.rooms.flag(kSeededPiKey));
    }

    void pinningPutsTheRecordLast() {
        RoomsFixture f;
        const QString a = f.rooms.createAgent({{"name", "A"}}).value("id").toString();
        const QString b = f.rooms.createAgent({{"name", "B"}}).value("id").toString();
        const QString c =
            f.rooms.createAgent({{"name", "C"}, {"pinned", true}}).value("id").toString(); // no index
        f.rooms.toggleAgentPinned(a);
        QCOMPARE(f.rooms.agent(a)->value("sortIndex").toInt(), 1); // a missing index counts as 0
        f.now += 5;
        f.rooms.toggleAgentPinned(b);
        QCOMPARE(f.rooms.agent(b)->value("sortIndex").toInt(), 2);
        f.rooms.toggleAgentPinned(b); // unpinning keeps the index but sets the time
        QCOMPARE(f.rooms.agent(b)->value("pinned").toBool(), false);
        QCOMPARE(qint64(f.rooms.agent(b)->value("updatedAt").toDouble()), f.now);
        f.now += 5;
        f.rooms.reorderPinnedAgents({c, a});
        QCOMPARE(f.rooms.agent(c)->value("sortIndex").toInt(), 0);
        QCOMPARE(qint64(f.rooms.agent(c)->value("updatedAt").toDouble()), f.now);
        QCOMPARE(qint64(f.rooms.agent(a)->value("updatedAt").toDouble()), f.now - 10); // index 1 unchanged
        // The only pinned record gets index 0.
        RoomsFixture g;
        const QString only = g.rooms.createChannel("x", {}).value("id").toString();
        g.rooms.toggleChannelPinned(only);
        QCOMPARE(g.rooms.channel(only)->value("sortIndex").toInt(), 0);
    }

    void deletingRemembersTheId() {
        RoomsFixture f;
        const QString id = f.rooms.createChannel("  ##ops ", {}).value("id").toString();
        QCOMPARE(f.rooms.channel(id)->value("name").toString(), "ops");
        f.rooms.deleteChannel(id);
        f.rooms.deleteChannel(id);
        QVERIFY(f.rooms.channels().isEmpty());
        QCOMPARE(f.rooms.readObject(kChannelsKey).value("deleted").toArray(), QJsonArray{id});
    }

    void threadTitles_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("title");
        QTest::newRow("first line, trimmed") << "  Fix the build \nthen deploy"
                                             << "Fix the build";
        QTest::newRow("fifty kept") << QString(50, 'x') << QString(50, 'x');
        QTest::newRow("fifty-one cut") << QString(51, 'y') << QString(47, 'y') + "…";
    }
    void threadTitles() {
        QFETCH(QString, content);
        QFETCH(QString, title);
        RoomsFixture f;
        f.rooms.appendMessagesToThread("t", "local",
                                       {userMessage("u-1", "   "), userMessage("u-2", content)});
        QCOMPARE(f.rooms.thread("t")->value("title").toString(), title);
    }

    void threadEditsKeepTheirPlace() {
        RoomsFixture f;
        f.rooms.appendMessagesToThread("t1", "m1", {userMessage("u-1", "first")}, "openclaw");
        f.rooms.appendMessagesToThread("t2", "local", {userMessage("u-2", "second")});
        QCOMPARE(f.rooms.threadList().threadOrder, (QStringList{"t2", "t1"}));
        f.rooms.toggleMessageReaction("t1", "u-1", "👍");
        f.rooms.toggleMessageReaction("t1", "u-1", "👍");
        QVERIFY(!f.rooms.thread("t1")->value("messages").toArray().first().toObject().contains("reactions"));
        QCOMPARE(f.rooms.threadList().threadOrder, (QStringList{"t2", "t1"}));
        f.now += 100;
        f.rooms.clearThreadMessages("t1");
        const qint64 cleared = f.now;
        f.now += 100;
        const QJsonObject t1 =
            f.rooms.appendMessagesToThread("t1", "local", {userMessage("u-3", "again")}, "tui");
        QCOMPARE(qint64(t1.value("clearedAt").toDouble()), cleared);
        QCOMPARE(t1.value("gatewayType").toString(), "openclaw");
        QCOMPARE(t1.value("title").toString(), "first");
        QCOMPARE(f.rooms.threadList().threadOrder, (QStringList{"t1", "t2"}));
        f.rooms.setThreadArchived("t2", true);
        QCOMPARE(f.rooms.activeThreads(false).size(), 1);
        QCOMPARE(f.rooms.activeThreads(true).size(), 2);
        f.rooms.setThreadArchived("missing", true); // unknown thread: nothing happens
        QCOMPARE(f.rooms.threadList().threads.size(), 2);
    }

    void canvasAndMemoryKeepTheirLimits() {
        RoomsFixture f;
        f.rooms.setCanvas("t", QString(kCanvasLimit, 'c'));
        f.rooms.appendCanvas("t", "more");
        QCOMPARE(f.rooms.canvas("t"), QString(kCanvasLimit, 'c'));
        f.rooms.appendCanvas("", "x");
        f.rooms.appendCanvas("u", "  first ");
        f.rooms.appendCanvas("u", "second");
        QCOMPARE(f.rooms.canvas("u"), "first\nsecond");

        for (int i = 1; i <= 41; ++i)
            f.rooms.appendThreadMemory("t", "a", QString("note %1").arg(i));
        QStringList lines = f.rooms.threadMemory("t", "a").split('\n');
        QCOMPARE(lines.size(), 40);
        QCOMPARE(lines.first(), "• note 2");
        QCOMPARE(lines.last(), "• note 41");
        f.rooms.appendThreadMemory("t", "a", QString(3990, 'm'));
        const QString memory = f.rooms.threadMemory("t", "a");
        QCOMPARE(memory.size(), kMemoryCharLimit);
        QVERIFY(memory.endsWith("• " + QString(3990, 'm')));
        f.rooms.appendThreadMemory("t", "", "ignored");
        QCOMPARE(f.rooms.threadMemory("t", ""), QString());

        // A note of many lines counts each of them.
        f.rooms.appendThreadMemory("t", "b", "first\n" + QString(60, '\n') + "last");
        QCOMPARE(f.rooms.threadMemory("t", "b"), "• first\nlast");
        f.rooms.appendThreadMemory("t", "b", QStringList(50, "x").join('\n'));
        QCOMPARE(f.rooms.threadMemory("t", "b").count(u'\n'), kMemoryLineLimit - 1);
    }

    void renderedRepliesKeepTheNewest200() {
        RoomsFixture f;
        for (int i = 1; i <= 201; ++i)
            f.rooms.markReplyRendered(QString("r%1").arg(i));
        f.rooms.markReplyRendered("r201");
        f.rooms.markReplyRendered("");
        QVERIFY(!f.rooms.isReplyRendered("r1"));
        QVERIFY(f.rooms.isReplyRendered("r2"));
        QCOMPARE(f.rooms.readArray(kRenderedKey).size(), 200);
    }

    void unreadCountsAgentMessagesSinceRead() {
        RoomsFixture f;
        f.rooms.appendMessagesToThread("t", "local", {userMessage("u-1", "hi")});
        f.rooms.markThreadRead("t");
        f.rooms.appendMessagesToThread(
            "t", "local",
            {QJsonObject{{"id", "a-1"}, {"role", "assistant"}, {"content", "done"}},
             QJsonObject{{"id", "s-1"}, {"role", "assistant"}, {"content", "@x joined"}, {"system", true}},
             userMessage("u-2", "@Claude?")});
        QCOMPARE(f.rooms.unreadFor("t").unread, 1);
        QCOMPARE(f.rooms.unreadFor("t").mention, false);
        f.rooms.appendMessagesToThread(
            "t", "local", {QJsonObject{{"id", "a-2"}, {"role", "assistant"}, {"content", "@You look"}}});
        QCOMPARE(f.rooms.unreadFor("t").unread, 2);
        QCOMPARE(f.rooms.unreadFor("t").mention, true);
    }

    void busyAgentsAreAnnouncedOnChange() {
        RoomsFixture f;
        QList<QSet<QString>> seen;
        const int id = f.rooms.subscribeActivity([&](const QSet<QString>& busy) { seen << busy; });
        f.rooms.setAgentThinking("t", "a", true);
        f.rooms.setAgentThinking("t", "a", true);
        QVERIFY(f.rooms.anyThinking());
        f.rooms.setAgentThinking("t", "a", false);
        f.rooms.unsubscribeActivity(id);
        f.rooms.setAgentThinking("t", "b", true);
        QCOMPARE(seen, (QList<QSet<QString>>{{"t::a"}, {}}));
        QVERIFY(f.rooms.isAgentThinking("t", "b"));
    }

    void totalUnreadCountsEachRoomThreadOnce() {
        RoomsFixture f;
        f.rooms.seedDefaultRooms();
        const QJsonObject agentReply{{"id", "a-1"}, {"role", "assistant"}, {"content", "hi"}};
        f.rooms.appendMessagesToThread(f.rooms.channels()[0].value("threadId").toString(), "local",
                                       {agentReply});
        f.rooms.appendMessagesToThread(f.agentNamed("Pi").value("threadId").toString(), "local",
                                       {agentReply, agentReply});
        f.rooms.appendMessagesToThread("thread_chat", "local", {agentReply}); // agent chat, not Rooms
        QCOMPARE(f.rooms.totalUnread(), 3);
    }

    // The threads document is written thread by thread from the index; the text must be what Qt writes for
    // the whole document, or sync would take every write for a change and push again.
    void threadsAreWrittenAsQtWritesThem_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("empty") << QByteArray(R"({"threads":[],"threadOrder":[]})");
        QTest::newRow("unicode and numbers") << QByteArray(
            R"({"threadOrder":["b","a"],"threads":[{"id":"a","messages":[{"id":"m","content":"é <q> 🎉",)"
            R"("n":1e21,"f":0.5,"neg":-3}]},{"id":"b","title":null,"archived":false,"messages":[]}]})");
        QTest::newRow("other fields kept") << QByteArray(
            R"({"aaa":{"threads":[]},"threadOrder":[],"threads":[{"id":"x"}],"zzz":[1,{"k":"threads"}]})");
    }
    void threadsAreWrittenAsQtWritesThem() {
        QFETCH(QByteArray, document);
        RoomsFixture f;
        f.store->set(kThreadsKey, QString::fromUtf8(document));
        f.now += 5;
        f.rooms.appendMessagesToThread("x", "local", {userMessage("u-9", "new")});
        const QString written = *f.store->get(kThreadsKey);
        QCOMPARE(written,
                 QString::fromUtf8(QJsonDocument::fromJson(written.toUtf8()).toJson(QJsonDocument::Compact)));
        QCOMPARE(f.rooms.thread("x")->value("messages").toArray().size(), 1);
        QCOMPARE(f.rooms.threadList().threadOrder.first(), QStringLiteral("x"));
    }

    // Listeners of single threads hear which threads a write changed; whole-document writes (sync) name only
    // the threads that differ.
    void threadNoticesNameTheChangedThreads() {
        RoomsFixture f;
        QList<QStringList> heard;
        int documentWrites = 0;
        f.rooms.subscribeThreads([&](const QStringList& ids) { heard.append(ids); });
        f.rooms.subscribe(kThreadsKey, [&](const QString&) { ++documentWrites; });
        f.rooms.appendMessagesToThread("a", "local", {userMessage("u-1", "one")});
        f.rooms.appendMessagesToThread("b", "local", {userMessage("u-2", "two")});
        f.rooms.togglePinMessage("a", "u-1");
        QJsonObject document = f.rooms.readObject(kThreadsKey);
        QJsonArray threads = document.value("threads").toArray();
        QJsonObject b = threads.at(1).toObject();
        b.insert("title", "renamed");
        threads.replace(1, b);
        threads.append(QJsonObject{{"id", "c"}, {"messages", QJsonArray{}}});
        document.insert("threads", threads);
        f.rooms.writeJson(kThreadsKey, document);
        QCOMPARE(heard, (QList<QStringList>{{"a"}, {"b"}, {"a"}, {"b", "c"}}));
        QCOMPARE(documentWrites, 4); // the old whole-document notice stays
    }

    // The kept counts follow every writer: this object, another object on the same store, a raw write.
    void unreadTotalFollowsEveryWriter() {
        RoomsFixture f;
        f.rooms.seedDefaultRooms();
        RoomsStorage other(*f.store, RoomsClock{[&] { return f.now; },
                                                [] {
                                                    return 0;
                                                }});
        const QString general = f.rooms.channels()[0].value("threadId").toString();
        const QString pi = f.agentNamed("Pi").value("threadId").toString();
        const QJsonObject reply{{"id", "a-1"}, {"role", "assistant"}, {"content", "hi"}};
        const auto fresh = [&] {
            return RoomsStorage(*f.store).totalUnread();
        };
        QCOMPARE(f.rooms.totalUnread(), 0);
        f.rooms.appendMessagesToThread(general, "local", {reply});
        QCOMPARE(f.rooms.totalUnread(), 1);
        other.appendMessagesToThread(pi, "local", {reply, reply});
        QCOMPARE(f.rooms.totalUnread(), 3);
        f.rooms.markThreadRead(general);
        QCOMPARE(f.rooms.totalUnread(), 2);
        other.markThreadRead(pi);
        QCOMPARE(f.rooms.totalUnread(), 0);
        f.rooms.appendMessagesToThread(pi, "local", {reply});
        f.store->set(kReadStateKey, "{}");
        QCOMPARE(f.rooms.totalUnread(), fresh());
        QCOMPARE(f.rooms.totalUnread(), 4);
        f.rooms.deleteAgent(f.agentNamed("Pi").value("id").toString());
        QCOMPARE(f.rooms.totalUnread(), 1);
        f.store->set(kThreadsKey, "broken");
        QCOMPARE(f.rooms.totalUnread(), 0);
    }

    void profileIsTrimmed() {
        RoomsFixture f;
        f.rooms.saveSelfProfile("  Ada ", "   ");
        QCOMPARE(f.rooms.selfProfile(), (QJsonObject{{"name", "Ada"}, {"avatarUrl", QJsonValue::Null}}));
        f.rooms.saveSelfProfile(" ", " https://x/a.png ");
        QCOMPARE(f.rooms.selfProfile(), (QJsonObject{{"name", "You"}, {"avatarUrl", "https://x/a.png"}}));
    }
};

QTEST_GUILESS_MAIN(TestRoomsStorage)
#include "test_rooms_storage.moc"
