/*
 * Checks the answers the voice agent gets from the client tools, and what those tools do to the
 * program behind them. Each call goes by name and JSON parameters through ClientTools to a
 * FakeToolHost in memory, or to the rooms handler for room messages, and comes back as text. Some
 * answers are plain sentences for the agent, others JSON that parse() turns back into an object.
 * init() restores the same two sessions before each test and each data row.
 */
#include "fake_tool_host.h"
#include "messages_fixture.h"
#include "voice/client_tools.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tandry;
using namespace tandry::voice;
using namespace tandry::voice::testing;

class TestClientTools : public QObject {
    Q_OBJECT

    FakeToolHost host;
    // The session the tools act on. The function given to tools reads it at call time, so a test
    // can switch or clear it without building new tools. host, bound and rooms stand before tools
    // because members are initialised in the order of their declaration.
    QString bound = "s1";
    RoomsVoiceSend rooms;
    ClientTools tools{host, [this] { return bound; }, &rooms};

    // Waits for the coroutine to finish, so the host's lists can be compared right after the call.
    QString call(const QString& name, const QJsonObject& parameters = {}) {
        return QCoro::waitFor(tools.call(name, parameters));
    }
    static QJsonObject parse(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

private slots:
    void init() {
        // Assigned in place: tools was built with this object, so its contents are replaced and
        // the object stays.
        host = FakeToolHost();
        bound = "s1";
        rooms.setHandler({});
        host.sessions.insert("s1", session("s1", 100, {}, "Parser"));
        Session older = session("s2", 50);
        host.sessions.insert("s2", older);
        QList<MessagePtr> list;
        // With the tool call added below this makes 26 messages, oldest first: "text 17" is at
        // index 16 and the tool call at index 25.
        for (int i = 1; i <= 25; ++i)
            list << userText(QString("m%1").arg(i), i * 1000, QString("text %1").arg(i));
        list << toolCall("t", 26000, "Bash");
        host.messageLists.insert("s1", list);
    }

    // The page counted back from the latest message: [max(0, total - offset - limit), total - offset).
    void paging_data() {
        QTest::addColumn<QJsonObject>("parameters");
        QTest::addColumn<QString>("first"); // first content of the page, empty for an empty page
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasMore");
        // Offset 0 and limit 10 by default: the page is [16, 26), from "text 17" to the tool call.
        // hasMore is true because older messages lie before index 16.
        QTest::newRow("default, the latest ten")
            << QJsonObject{{"sessionId", "s1"}} << "text 17" << 10 << true;
        // The end is 26 - 20 = 6 and the start 6 - 10, raised to 0, so the page is cut to six
        // messages and nothing older is left.
        QTest::newRow("offset 20, limit 10: the first six")
            << QJsonObject{{"sessionId", "s1"}, {"offset", 20}, {"limit", 10}} << "text 1" << 6 << false;
        QTest::newRow("limit 50 covers all")
            << QJsonObject{{"sessionId", "s1"}, {"limit", 50}} << "text 1" << 26 << false;
        // The end would be 26 - 40 = -14; the answer is an empty page, not an error, and hasMore
        // is false.
        QTest::newRow("offset past the end")
            << QJsonObject{{"sessionId", "s1"}, {"offset", 40}} << "" << 0 << false;
        QTest::newRow("latest is the tool")
            << QJsonObject{{"sessionId", "s1"}, {"limit", 1}} << "[Used tool: Bash]" << 1 << true;
    }
    void paging() {
        QFETCH(QJsonObject, parameters);
        QFETCH(QString, first);
        QFETCH(int, count);
        QFETCH(bool, hasMore);
        const QJsonObject page = parse(call("getSessionMessages", parameters));
        const QJsonArray messages = page.value("messages").toArray();
        QCOMPARE(messages.size(), count);
        QCOMPARE(page.value("total").toInt(), 26);
        QCOMPARE(page.value("hasMore").toBool(), hasMore);
        if (count)
            QCOMPARE(messages.first().toObject().value("content").toString(), first);
    }

    void badParameters_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("parameters");
        QTest::addColumn<QString>("answer");
        // Together with the paging rows this fixes the accepted range: limit is a whole number
        // from 1 to 50, and offset is not negative.
        QTest::newRow("limit 0") << "getSessionMessages" << QJsonObject{{"sessionId", "s1"}, {"limit", 0}}
                                 << "error (invalid parameters)";
        QTest::newRow("limit 51") << "getSessionMessages" << QJsonObject{{"sessionId", "s1"}, {"limit", 51}}
                                  << "error (invalid parameters)";
        QTest::newRow("offset -1") << "getSessionMessages" << QJsonObject{{"sessionId", "s1"}, {"offset", -1}}
                                   << "error (invalid parameters)";
        QTest::newRow("limit 2.5") << "getSessionMessages" << QJsonObject{{"sessionId", "s1"}, {"limit", 2.5}}
                                   << "error (invalid parameters)";
        QTest::newRow("no session id")
            << "getSessionMessages" << QJsonObject{} << "error (invalid parameters)";
        QTest::newRow("empty message")
            << "messageClaudeCode" << QJsonObject{{"message", ""}} << "error (invalid message parameter)";
        // No request is pending here, yet the answer is about the decision: the parameter is
        // checked before the request is looked up.
        QTest::newRow("decision maybe") << "processPermissionRequest" << QJsonObject{{"decision", "maybe"}}
                                        << "error (invalid decision parameter, expected 'allow' or 'deny')";
        QTest::newRow("details without id")
            << "getSessionDetails" << QJsonObject{} << "error (invalid sessionId parameter)";
        QTest::newRow("subscribe to nothing")
            << "subscribeToSessionUpdates" << QJsonObject{{"sessionIds", QJsonArray()}}
            << "error (invalid sessionIds parameter)";
        QTest::newRow("subscribe to a number")
            << "subscribeToSessionUpdates" << QJsonObject{{"sessionIds", QJsonArray{1}}}
            << "error (invalid sessionIds parameter)";
        // No room is open in this row either, so the missing text has to be noticed first; spaces
        // alone count as no text.
        QTest::newRow("room, nothing to say")
            << "send_room_message" << QJsonObject{{"message", "  "}} << "No message text was provided.";
        QTest::newRow("room, none open") << "send_room_message" << QJsonObject{{"message", "hi"}}
                                         << "No room is open to post into right now.";
    }
    void badParameters() {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, parameters);
        QFETCH(QString, answer);
        QCOMPARE(call(tool, parameters), answer);
        // A rejected call must stop before it reaches the host.
        QVERIFY(host.sent.isEmpty());
        QVERIFY(host.answers.isEmpty());
    }

    void messageGoesToTheBoundSession() {
        QCOMPARE(call("messageClaudeCode", {{"message", "run the tests"}}),
                 QString("sent [DO NOT say anything else, simply say 'sent']"));
        QCOMPARE(host.sent, QStringList{"s1: run the tests"});
        // An empty id means no session is bound. Both tools then answer with an error, though the
        // host still holds sessions.
        bound.clear();
        QCOMPARE(call("messageClaudeCode", {{"message", "x"}}), QString("error (no active session)"));
        QCOMPARE(call("processPermissionRequest", {{"decision", "allow"}}),
                 QString("error (no active session)"));
    }

    void permissionAnswersTheFirstPendingRequest() {
        QCOMPARE(call("processPermissionRequest", {{"decision", "allow"}}),
                 QString("error (no active permission request)"));
        // Keys sort the other way round from the order they were asked in.
        host.sessions["s1"].agentState = QJsonObject{
            {"requests", QJsonObject{{"a-late", QJsonObject{{"tool", "Edit"}, {"createdAt", 2000}}},
                                     {"z-early", QJsonObject{{"tool", "Bash"}, {"createdAt", 1000}}}}}};
        // The oldest request by createdAt is answered: z-early (1000) before a-late (2000),
        // although a-late comes first by key.
        QCOMPARE(call("processPermissionRequest", {{"decision", "deny"}}),
                 QString("done [DO NOT say anything else, simply say 'done']"));
        QCOMPARE(host.answers, QStringList{"s1/z-early: deny"});
        QCOMPARE(host.recorded, QList<bool>{false});
        // Only the bound session's requests: another session's pending request is not touched.
        bound = "s2";
        QCOMPARE(call("processPermissionRequest", {{"decision", "allow"}}),
                 QString("error (no active permission request)"));
        bound = "s1";
        host.failAnswers = true;
        // The fake host does not remove answered requests, so one is still pending and the call
        // gets as far as the failing answer.
        QCOMPARE(call("processPermissionRequest", {{"decision", "allow"}}),
                 QString("error (failed to allow permission)"));
        // Still the one entry from the earlier deny: a decision is recorded only when the answer
        // went through.
        QCOMPARE(host.recorded.size(), 1);
    }

    void sessionViews() {
        const QJsonObject details = parse(call("getSessionDetails", {{"sessionId", "s1"}}));
        QCOMPARE(details.value("title").toString(), QString("Parser"));
        QCOMPARE(details.value("messageCount").toInt(), 26);
        QCOMPARE(details.value("recentMessages").toArray().size(), 10);
        // activeAt is 100 milliseconds after the epoch.
        QCOMPARE(details.value("lastActive").toString(), QString("1970-01-01T00:00:00.100Z"));
        QCOMPARE(details.value("isOnline").toBool(), true);
        // An unknown session gives a JSON object with an error, unlike the plain text for a bad
        // parameter. A known session without messages gives a normal empty page, as the next check
        // shows.
        QCOMPARE(parse(call("getSessionDetails", {{"sessionId", "nope"}})),
                 (QJsonObject{{"error", "Session not found"}}));
        QCOMPARE(parse(call("getSessionMessages", {{"sessionId", "s2"}})),
                 (QJsonObject{{"messages", QJsonArray()}, {"total", 0}, {"hasMore", false}}));

        const QJsonObject all = parse(call("browseAllSessions"));
        QCOMPARE(all.value("count").toInt(), 2);
        const QJsonArray sessions = all.value("sessions").toArray();
        QCOMPARE(sessions[0].toObject().value("id").toString(), QString("s1")); // most recently active first
        QCOMPARE(sessions[0].toObject().value("lastMessagePreview").toString(), QString("[Used tool: Bash]"));
        QCOMPARE(sessions[0].toObject().value("lastMessageRole").toString(), QString("assistant"));
        // s2 has no messages, so the key is left out rather than sent empty.
        QVERIFY(!sessions[1].toObject().contains("lastMessageRole"));
        QCOMPARE(parse(call("listActiveSessions"))
                     .value("sessions")
                     .toArray()[1]
                     .toObject()
                     .value("id")
                     .toString(),
                 QString("s2"));

        // Unknown ids are sorted out without failing the call. The known ones keep their order,
        // and the number in the message counts just those.
        QCOMPARE(parse(call("subscribeToSessionUpdates", {{"sessionIds", QJsonArray{"s1", "x", "s2"}}})),
                 (QJsonObject{{"subscribed", QJsonArray{"s1", "s2"}},
                              {"invalid", QJsonArray{"x"}},
                              {"message", "Monitoring 2 sessions. You can use getSessionDetails or "
                                          "getSessionMessages to check their status."}}));
    }

    void roomMessageGoesToTheOpenThread() {
        QStringList posted;
        // The handler writes to a local list; init() replaces it before another test can call it.
        rooms.setHandler([&](const QString& text) { posted << text; });
        QCOMPARE(call("send_room_message", {{"message", "  hello room "}}),
                 QString("Message posted to the room."));
        QCOMPARE(posted, QStringList{"hello room"});
        // A missing message is answered like a blank one, even with a room open.
        QCOMPARE(call("send_room_message"), QString("No message text was provided."));
    }
};

// No window system is needed here; a core application provides the event loop that waitFor() uses.
QTEST_GUILESS_MAIN(TestClientTools)
#include "test_client_tools.moc"
