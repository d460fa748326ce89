#include "connection/http.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "store/session_helpers.h"
#include "sync_harness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;
using Kind = Message::Kind;

namespace {
// Upper bound in milliseconds for one polled condition. The QTRY macros go on as soon as the
// condition holds, so only a failing run waits this long.
constexpr int kWait = 20000;

// Wraps each line as a record, in order: texts({"a", "b"}) gives [{"text": "a"}, {"text": "b"}].
// Records of another shape are appended by the test that needs them.
QJsonArray texts(const QStringList& lines) {
    QJsonArray records;
    for (const auto& line : lines)
        records.append(QJsonObject{{"text", line}});
    return records;
}

QJsonObject companionSession(SyncHarness& client, const QString& sid) {
    const QJsonArray sessions =
        client.control("GET", "/state").toObject().value("companion").toObject().value("sessions").toArray();
    for (const auto& session : sessions) {
        if (session.toObject().value("id").toString() == sid)
            return session.toObject();
    }
    return {};
}
} // namespace

// QTest runs all slots on one object, so they share a single StandIn; the fresh account in each
// test keeps their sessions apart.
class SyncFaultsTest : public QObject {
    Q_OBJECT

    StandIn standIn;

    QString seedSession(SyncHarness& client, const QJsonObject& options = {}) {
        return client.control("POST", "/sessions", options).toObject().value("id").toString();
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    // The link drops mid-conversation: what was missed comes over REST, a message sent while down arrives
    // once.
    void aDroppedConnectionLosesAndDuplicatesNothing() {
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid = seedSession(client);
        // Written before the client starts, so it has to come from reading the session's history
        // and not from a live update.
        client.control("POST", "/sessions/" + sid + "/messages",
                       QJsonObject{{"records", texts({"before the drop"})}});
        client.restore();
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->isDataReady(), kWait);
        client.sync->onSessionVisible(sid);
        QTRY_COMPARE_WITH_TIMEOUT(client.count(sid, Kind::AgentText, "before the drop"), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(client.storage->socketStatus(), QString("connected"), kWait);

        client.control("POST", "/drop", QJsonObject{{"mode", "transport"}});
        // The client must have noticed the drop before anything is written; otherwise the messages
        // below could still travel over the old link and nothing would be missed.
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->socketStatus() != "connected", kWait);
        // While the client is away the agent writes, and the user sends.
        client.control("POST", "/sessions/" + sid + "/messages",
                       QJsonObject{{"records", texts({"written while away", "and more"})}});
        await(client.sync->sendMessage(sid, "sent while down"));
        // The user's message is shown at once, while its delivery is still pending.
        QCOMPARE(client.count(sid, Kind::UserText, "sent while down"), 1);
        QVERIFY(client.sync->isPendingDelivery("local-1"));

        // Nothing here asks for a reconnect: the client has to come back by itself.
        QTRY_COMPARE_WITH_TIMEOUT(client.storage->socketStatus(), QString("connected"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!client.sync->isPendingDelivery("local-1"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(client.count(sid, Kind::AgentText, "and more"), 1, kWait);
        // Lets reads that are still running finish before counting, since a duplicate brought by a
        // late answer would otherwise appear after the checks.
        await(client.sync->awaitUpdates());
        await(client.sync->awaitMessages(sid));
        QCOMPARE(client.count(sid, Kind::AgentText, "before the drop"), 1);
        QCOMPARE(client.count(sid, Kind::AgentText, "written while away"), 1);
        QCOMPARE(client.count(sid, Kind::UserText, "sent while down"), 1);
        // Four in all: one before the drop, two written while away and one sent while down. The
        // total also catches a second copy of "and more", which is not counted again by text.
        QCOMPARE(client.messages(sid).size(), 4);
        QCOMPARE(companionSession(client, sid).value("received").toArray().size(), 1);
    }

    // An empty history must still end in the loaded state. The entry has to exist with isLoaded
    // set, which tells "no messages" from "not read yet".
    void aNewSessionWithoutMessagesFinishesLoading() {
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid = seedSession(client);
        QVERIFY(client.restoreConnected());
        client.sync->onSessionVisible(sid);
        await(client.sync->awaitMessages(sid));
        QVERIFY(client.storage->sessionMessages(sid));
        QVERIFY(client.storage->sessionMessages(sid)->isLoaded);
        QCOMPARE(client.messages(sid).size(), 0);
    }

    // The server ends the channel and refuses it for a while, then the session is deleted (the client cannot
    // hear of it): a message written meanwhile waits, not sent, and goes once the channel is let in again;
    // reading the deleted session's messages removes it.
    void aSessionGoneFromTheServerIsRemovedAndAMessageWaitsForTheChannel() {
        const StandIn::Account account = standIn.createAccount();
        SyncHarness client(standIn, account);
        const QString gone = seedSession(client);
        const QString kept = seedSession(client);
        QVERIFY(client.restoreConnected());
        // Refusals are switched on before the drop, so that an automatic reconnect cannot slip in
        // between. The count is far above the attempts expected during the test.
        client.control("POST", "/refuse-handshakes", QJsonObject{{"count", 1000}});
        client.control("POST", "/drop", QJsonObject{{"mode", "server"}});
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->socketStatus() != QString("connected"), kWait);

        await(client.sync->sendMessage(kept, "carried later"));
        QCOMPARE(client.sync->delivery("local-1"), Delivery::Unsent);
        QCOMPARE(client.count(kept, Kind::UserText, "carried later"), 1);

        // Deleted by a plain request with the account's token, past client.sync, so the client
        // still lists the session until it reads from the server again.
        HttpRequest request;
        request.method = "DELETE";
        request.url = serverUrl(standIn.url(), "/v1/sessions/" + gone);
        request.headers = {{"Authorization", "Bearer " + account.token.toUtf8()}};
        QVERIFY(await(sendHttp(standIn.network(), request)).ok());
        QVERIFY(client.storage->session(gone));
        // This read is what reveals the deletion. Both the session and its messages must go, while
        // the other session stays.
        client.sync->resyncSessionMessages(gone);
        await(client.sync->awaitMessages(gone));
        QVERIFY(!client.storage->session(gone));
        QVERIFY(!client.storage->sessionMessages(gone));
        QVERIFY(client.storage->session(kept));

        client.control("POST", "/refuse-handshakes", QJsonObject{{"count", 0}});
        QTRY_COMPARE_WITH_TIMEOUT(client.sync->delivery("local-1"), Delivery::None, kWait);
        QCOMPARE(companionSession(client, kept).value("received").toArray().size(), 1);
        QCOMPARE(client.count(kept, Kind::UserText, "carried later"), 1);
    }

    // A message written while the server refuses the channel is not lost: it is marked unsent, no session
    // claims to be online meanwhile, and once the server lets the channel in it arrives once.
    void aMessageWrittenWhileTheChannelIsRefusedGoesOnceLetIn() {
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid = seedSession(client);
        QVERIFY(client.restoreConnected());
        const Session* session = client.storage->session(sid);
        // The session has to be active first; otherwise "disconnected" below could come from the
        // session itself and not from the channel.
        QVERIFY(session && session->active());
        client.control("POST", "/refuse-handshakes", QJsonObject{{"count", 1000}});
        client.control("POST", "/drop", QJsonObject{{"mode", "transport"}});
        QTRY_COMPARE_WITH_TIMEOUT(client.storage->socketStatus(), QString("error"), kWait);
        QVERIFY(client.storage->isChannelDown());
        // The last argument is false while the channel is down, and it must outweigh the session's
        // own active state in the text shown.
        const SessionStatus shown =
            sessionStatus(*client.storage->session(sid), "Brewing", client.storage->now(),
                          client.storage->zone(), !client.storage->isChannelDown());
        QCOMPARE(shown.statusText, QString("disconnected"));
        QVERIFY(!shown.isConnected);

        // Attached after the drop has settled, so the single change counted below belongs to the
        // message turning Unsent.
        QSignalSpy changes(client.sync.get(), &Sync::deliveryChanged);
        await(client.sync->sendMessage(sid, "held back"));
        QCOMPARE(client.sync->delivery("local-1"), Delivery::Unsent);
        // Unsent still counts as pending and not as failed: the client means to send it without
        // being asked.
        QVERIFY(client.sync->isPendingDelivery("local-1"));
        QVERIFY(!client.sync->isFailedDelivery("local-1"));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(client.count(sid, Kind::UserText, "held back"), 1);

        client.control("POST", "/refuse-handshakes", QJsonObject{{"count", 0}});
        QTRY_COMPARE_WITH_TIMEOUT(client.sync->delivery("local-1"), Delivery::None, kWait);
        QCOMPARE(client.storage->socketStatus(), QString("connected"));
        await(client.sync->awaitMessages(sid));
        QCOMPARE(client.count(sid, Kind::UserText, "held back"), 1);
        QCOMPARE(companionSession(client, sid).value("received").toArray().size(), 1);
    }

    // The session is deleted while its messages are on their way: they must not bring it back.
    void messagesOfASessionDeletedMeanwhileAreDropped() {
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid = seedSession(client);
        client.control("POST", "/sessions/" + sid + "/messages", QJsonObject{{"records", texts({"late"})}});
        QVERIFY(client.restoreConnected());
        await(client.sync->awaitIdle());         // no sessions read is left to bring the session back
        client.sync->resyncSessionMessages(sid); // the read is sent; its answer needs the event loop
        client.sync->removeSessionLocally(sid);
        // Awaiting is what lets the late answer in. Checked any earlier, the session would be
        // absent whether or not its messages were dropped.
        await(client.sync->awaitMessages(sid));
        QVERIFY(!client.storage->sessionMessages(sid));
        QVERIFY(!client.storage->session(sid));
    }

    // One record that cannot be decrypted must cost neither its neighbours nor the rest of the
    // session: of three records, two are shown.
    void aRecordThatDoesNotOpenIsSkipped() {
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid = seedSession(client);
        QJsonArray records = texts({"first"});
        records.append(QJsonObject{{"ciphertext", "bm90IGEgc2VhbGVkIHJlY29yZA=="}});
        records.append(QJsonObject{{"text", "third"}});
        client.control("POST", "/sessions/" + sid + "/messages", QJsonObject{{"records", records}});
        // Connected first: the first connection re-reads every messages runner, which would count a try.
        QVERIFY(client.restoreConnected());
        client.sync->onSessionVisible(sid);
        // "third" follows the unreadable record, so its arrival proves that the failure did not
        // end the run.
        QTRY_COMPARE_WITH_TIMEOUT(client.count(sid, Kind::AgentText, "third"), 1, kWait);
        QCOMPARE(client.count(sid, Kind::AgentText, "first"), 1);
        QCOMPARE(client.messages(sid).size(), 2);
        // A later run tries the unreadable one again (and only it) without adding anything twice.
        const auto triedUnreadable = [&client] {
            // The log is where a failed try shows, so counting its matching lines counts the runs
            // that met the unreadable record.
            return client.log.getLogs().filter("1 messages of a session did not decrypt").size();
        };
        const qsizetype tried = triedUnreadable();
        QCOMPARE(tried, 1);
        client.sync->resyncSessionMessages(sid);
        await(client.sync->awaitMessages(sid));
        QCOMPARE(triedUnreadable(), tried + 1);
        QCOMPARE(client.messages(sid).size(), 2);
        QCOMPARE(client.count(sid, Kind::AgentText, "first"), 1);
        QCOMPARE(client.count(sid, Kind::AgentText, "third"), 1);
    }

    // Two devices change different settings from the same version, and neither change may be lost.
    void aSettingsConflictKeepsTheUsersChange() {
        const StandIn::Account account = standIn.createAccount();
        SyncHarness client(standIn, account);
        client.restore();
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->state().settingsVersion.has_value(), kWait);
        QCOMPARE(*client.storage->state().settingsVersion, 0.0);

        // Another device writes first.
        const auto encryption = Encryption::create(account.secretBytes);
        // Sealed with the account's own secret, so the client can open it and merge it. Version 0
        // is the one both sides start from.
        const QJsonObject otherDevice{
            {"settings", encryption->encryptRaw(QJsonObject{{"avatarStyle", "pixelated"}})},
            {"expectedVersion", 0}};
        HttpRequest request;
        request.method = "POST";
        request.url = serverUrl(standIn.url(), "/v1/account/settings");
        request.headers = {{"Authorization", "Bearer " + account.token.toUtf8()},
                           {"Content-Type", "application/json"}};
        request.body = QJsonDocument(otherDevice).toJson();
        QVERIFY(await(sendHttp(standIn.network(), request)).ok());

        client.sync->applySettings(QJsonObject{{"viewInline", true}});
        // Checked without waiting: the change applies locally before the server has answered.
        QCOMPARE(client.storage->state().settings.flag("viewInline"), true);
        // Versions count the stored writes: 0 at the start, 1 after the other device, 2 after this
        // client. Reaching 2 therefore means both were accepted. value_or keeps the polling valid
        // while no version is set.
        QTRY_COMPARE_WITH_TIMEOUT(client.storage->state().settingsVersion.value_or(0), 2.0, kWait);
        await(client.sync->settingsSync().awaitQueue());
        QCOMPARE(client.storage->state().settings.flag("viewInline"), true);
        QCOMPARE(client.storage->state().settings.text("avatarStyle").value_or(""), QString("pixelated"));
        // The user's change stays listed as pending even after it has been stored.
        QCOMPARE(client.sync->pendingSettings().value("viewInline"), QJsonValue(true));
    }

    void aSessionWhoseKeyDoesNotOpenIsLeftOut() {
        const StandIn::Account account = standIn.createAccount();
        SyncHarness client(standIn, account);
        // Sessions are made with whatever key the companion holds at that moment. The one seeded
        // under this foreign key cannot be opened by the account; the one seeded after the
        // account's secret is put back can.
        QByteArray stranger(32, '\x07');
        client.control("POST", "/companion-keys", QJsonObject{{"contentPublicKey", encodeBase64(stranger)}});
        const QString foreign = seedSession(client);
        client.control("POST", "/companion-keys", QJsonObject{{"secret", account.secret}});
        const QString mine = seedSession(client);
        // With an empty id the checks that the foreign session is absent would pass without
        // testing anything.
        QVERIFY(!foreign.isEmpty() && !mine.isEmpty());

        // Connected before the messages go out: updates sent before the link is up are not replayed.
        QVERIFY(client.restoreConnected());
        QVERIFY(client.storage->session(mine));
        QVERIFY(!client.storage->session(foreign));
        QVERIFY(!client.sync->encryption()->getSessionEncryption(foreign));
        // Its updates are not applied either: a message for it only re-reads the list.
        client.control("POST", "/sessions/" + foreign + "/messages",
                       QJsonObject{{"records", texts({"hidden"})}});
        client.control("POST", "/sessions/" + mine + "/messages", QJsonObject{{"records", texts({"shown"})}});
        // "shown" is sent after "hidden", so its arrival means the client has already had the
        // chance to take in the foreign message, which gives the empty list below its meaning.
        QTRY_COMPARE_WITH_TIMEOUT(client.count(mine, Kind::AgentText, "shown"), 1, kWait);
        QVERIFY(client.messages(foreign).isEmpty());
    }

    // One byte below and one above the required 32, so both a lower and an upper bound are tested.
    void startRefusesASecretOfTheWrongLength_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("31 bytes") << 31;
        QTest::newRow("33 bytes") << 33;
    }
    // restore() reports a refusal as text and success as an empty string. Each row must leave the
    // client disconnected yet still able to start with good credentials.
    void startRefusesASecretOfTheWrongLength() {
        QFETCH(int, length);
        StandIn::Account account = standIn.createAccount();
        account.secret = encodeBase64(QByteArray(length, 'k'), Base64Variant::Url);
        SyncHarness client(standIn, account);
        QCOMPARE(client.restore(), QString("Invalid secret key length: %1, expected 32").arg(length));
        QCOMPARE(client.storage->socketStatus(), QString("disconnected"));
        // Refused credentials started nothing: an account made afterwards starts the engine, once.
        const StandIn::Account made = standIn.createAccount();
        client.account = made;
        QCOMPARE(client.restore(), QString());
        QVERIFY(client.sync->encryption());
        QTRY_COMPARE_WITH_TIMEOUT(client.storage->socketStatus(), QString("connected"), kWait);
        const QString anonID = client.sync->anonID();
        // A further restore with another secret reports success but does not replace the running
        // engine; the unchanged anonID is the sign of that.
        client.account.secret = standIn.createAccount().secret;
        QCOMPARE(client.restore(), QString());
        QCOMPARE(client.sync->anonID(), anonID);
    }
};

// Runs the tests under a QCoreApplication, which gives them an event loop without a display. The
// .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(SyncFaultsTest)
#include "test_sync_faults.moc"
