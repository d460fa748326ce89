#include "rooms/message_actions.h"
#include "rooms/rooms_service.h"
#include "rooms/rooms_storage.h"
#include "standin.h"
#include "support/fake_rooms_remote.h"
#include "support/rooms_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;
using namespace tandry::testing;

// A channel of two agents against the stand-in's relay: their replies pull others in until the reply cap
// pauses the round, and a question one of them asks is answered from its card.
class ChannelRound : public QObject {
    Q_OBJECT
    StandIn standIn;
    StandIn::Account account;

    QJsonArray turns() {
        return standIn.control("GET", "/control/accounts/" + account.id + "/agent")
            .toObject()
            .value("turns")
            .toArray();
    }
    // Must run before the message that sets off the turns, so that the replies are waiting when
    // the agents are asked.
    void script(const QStringList& replies) {
        QJsonArray steps;
        for (const QString& reply : replies)
            steps.append(QJsonObject{{"reply", reply}});
        standIn.control("POST", "/control/accounts/" + account.id + "/agent/script",
                        QJsonObject{{"turns", steps}});
    }

private slots:
    void initTestCase() {
        // QFAIL leaves the function before an account is requested, and Qt Test then skips the
        // test functions.
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
        account = standIn.createAccount();
    }

    void twoAgentsPauseAfterEightRepliesAndAQuestionIsAnswered() {
        // The fixture and the scheduler are declared before the service that holds pointers to
        // them, so they are destroyed after it.
        RoomsFixture device;
        FakeScheduler timers;
        RoomsService service(RoomsService::Dependencies{
            standIn.network(), [this] { return standIn.url(); }, &device.rooms, &timers, nullptr,
            Backoff(BackoffOptions{{}, 50, {}, {}}), QTimeZone::utc(), "device", 20000});
        service.start({account.token, account.secret});
        const auto agent = [&](const QString& name) {
            return device.rooms
                .createAgent(
                    {{"name", name}, {"machineId", "local"}, {"gatewayType", "tui"}, {"engine", "claude"}})
                .value("id")
                .toString();
        };
        const QString coder = agent("Coder");
        const QString pi = agent("Pi");
        // These seven exist on the device but are not in the channel, so a mention has someone to
        // bring in. Gus is the one the cap must keep out.
        for (const char* name : {"Ann", "Bob", "Cid", "Dan", "Eve", "Fay", "Gus"})
            agent(name);
        const QJsonObject channel = device.rooms.createChannel("release", {coder, pi});
        const QString thread = channel.value("threadId").toString();
        // Reads the thread from storage each time, since a copy taken earlier would not show later
        // replies.
        const auto messages = [&] {
            return device.rooms.thread(thread)->value("messages").toArray();
        };
        const auto waitForTheDispatch = [&] {
            // The macro keeps the event loop running while it waits, which the service's network
            // work needs to get on.
            QTRY_VERIFY_WITH_TIMEOUT(!service.dispatch().isRunning(thread), 15000);
        };

        // Both members answer at once (in either order) and bring six others in; their six replies would
        // bring in a ninth: 8 replies, then the pause.
        script(
            {"Splitting it: @Ann @Bob @Cid @Dan @Eve @Fay", "Splitting it: @Ann @Bob @Cid @Dan @Eve @Fay"});
        // One reply each for Ann to Fay. All six are alike, as are the first two, because the
        // order in which agents answer is not fixed.
        script(QStringList(6, "On it. @Gus should check the notes too."));
        device.now += 1000;
        service.dispatch().send(thread, "plan the release");
        waitForTheDispatch();
        // Two members and the six they mention make 2 + 6 = 8 turns; a turn for Gus would make it
        // 9.
        QCOMPARE(turns().size(), 8);
        QStringList asked;
        for (const QJsonValue& turn : turns())
            asked.append(turn.toObject().value("notify").toObject().value("agentId").toString());
        // Checks only that both were asked, not their places in the list, as either may come
        // first.
        QVERIFY(asked.contains(coder) && asked.contains(pi));
        // The mentioned agents have become members: 2 + 6. Gus, named in six replies, has not
        // joined.
        QCOMPARE(device.rooms.channel(channel.value("id").toString())->value("agentIds").toArray().size(), 8);
        QCOMPARE(messages().last().toObject().value("content").toString(),
                 QString("⏸ Paused after 8 replies. Send another message to continue."));
        int replies = 0;
        // Counts agents' replies only: the user's message has another role, and messages flagged
        // as system are left out. Each match adds 1, as a bool converts to an int.
        for (const QJsonValue& message : messages())
            replies += message.toObject().value("role").toString() == u"assistant" &&
                       !message.toObject().value("system").toBool();
        QCOMPARE(replies, 8);

        // Coder asks; the card's answer goes back to Coder alone, and the card keeps the answer.
        script({"[[ASK:Ship 4.2 now?||Yes||Not yet]]", "Shipping 4.2."});
        device.now += 1000;
        service.dispatch().send(thread, "@Coder shall we ship?");
        waitForTheDispatch();
        // A copy from before the answer. It supplies the card's id, but the answered state has to
        // be read from the thread again.
        const QJsonObject card = messages().last().toObject();
        QCOMPARE(card.value("authorName").toString(), QString("Coder"));
        QCOMPARE(card.value("ask").toObject().value("question").toString(), QString("Ship 4.2 now?"));
        QCOMPARE(card.value("ask").toObject().value("options").toArray(), (QJsonArray{"Yes", "Not yet"}));
        device.now += 1000;
        // The callback sends the answer into the thread as an ordinary message. Its "@Coder"
        // mention, checked below, is what addresses it to the agent that asked.
        answerAsk(device.rooms, thread, card.value("id").toString(), "Yes", true,
                  [&](const QString& text) { service.dispatch().send(thread, text); });
        waitForTheDispatch();
        // The question and the answer took one turn each, 8 + 2; a turn for Pi or another member
        // would raise the count.
        QCOMPARE(turns().size(), 10);
        const QJsonObject last = turns().last().toObject();
        QCOMPARE(last.value("notify").toObject().value("agentId").toString(), coder);
        QVERIFY(last.value("message").toString().contains("@Coder Yes"));
        QCOMPARE(messages().last().toObject().value("content").toString(), QString("Shipping 4.2."));
        // Looked up by id, because the card is no longer the last message once Coder has replied.
        for (const QJsonValue& message : messages())
            if (message.toObject().value("id") == card.value("id"))
                QCOMPARE(message.toObject().value("ask").toObject().value("answered").toString(),
                         QString("Yes"));
        // Answered once: a second press sends nothing.
        answerAsk(device.rooms, thread, card.value("id").toString(), "Not yet", true,
                  [&](const QString& text) { service.dispatch().send(thread, text); });
        // Checked without waiting, since no dispatch should have begun; the turn count staying at
        // 10 confirms it.
        QVERIFY(!service.dispatch().isRunning(thread));
        QCOMPARE(turns().size(), 10);
    }
};

// Runs on a QCoreApplication, which gives the event loop the test needs without a display.
QTEST_GUILESS_MAIN(ChannelRound)
#include "test_channel_round.moc"
