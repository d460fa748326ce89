#include "connection/http.h"
#include "keyvalue/key_value_folder.h"
#include "store/key_value_store.h"
#include "sync_harness.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;
using Kind = Message::Kind;

namespace {
constexpr int kWait = 20000;
} // namespace

// Messages written while the channel is refused survive a restart and reach the server once.
class SyncOutboxTest : public QObject {
    Q_OBJECT

    StandIn standIn;

    // The server's records of the session carrying `localId`.
    int serverCopies(SyncHarness& client, const QString& sid, const QString& localId) {
        HttpRequest request;
        request.url = serverUrl(standIn.url(), "/v1/sessions/" + sid + "/messages");
        request.headers = {{"Authorization", "Bearer " + client.account.token.toUtf8()}};
        const HttpResponse response = await(sendHttp(standIn.network(), request));
        int copies = 0;
        for (const auto& message : response.json()->toObject().value("messages").toArray())
            copies += message.toObject().value("localId").toString() == localId ? 1 : 0;
        return copies;
    }

    int companionReceived(SyncHarness& client, const QString& sid) {
        const QJsonArray sessions = client.control("GET", "/state")
                                        .toObject()
                                        .value("companion")
                                        .toObject()
                                        .value("sessions")
                                        .toArray();
        for (const auto& session : sessions) {
            if (session.toObject().value("id").toString() == sid)
                return int(session.toObject().value("received").toArray().size());
        }
        return -1;
    }

    // Signs in, then has the server refuse the channel from now on.
    QString refusedClient(SyncHarness& client) {
        const QString sid =
            client.control("POST", "/sessions", QJsonObject{}).toObject().value("id").toString();
        if (!client.restoreConnected())
            return {};
        client.control("POST", "/refuse-handshakes", QJsonObject{{"count", 1000}});
        client.control("POST", "/drop", QJsonObject{{"mode", "transport"}});
        if (!QTest::qWaitFor([&] { return client.storage->socketStatus() == QLatin1String("error"); }, kWait))
            return {};
        return sid;
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    void anUnsentMessageSurvivesARestartAndArrivesOnce() {
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid = refusedClient(client);
        QVERIFY(!sid.isEmpty());
        await(client.sync->sendMessage(sid, "written while refused"));
        QCOMPARE(client.sync->delivery("local-1"), Delivery::Unsent);
        // Kept sealed: nothing of the text is on disk in the clear.
        QVERIFY(client.outbox->get("local-1"));
        QVERIFY(!client.outbox->get("local-1")->contains("written while refused"));

        client.restart();
        QVERIFY(client.restore().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(client.count(sid, Kind::UserText, "written while refused"), 1, kWait);
        QCOMPARE(client.sync->delivery("local-1"), Delivery::Unsent);
        QVERIFY(client.storage->isChannelDown());
        QCOMPARE(serverCopies(client, sid, "local-1"), 0);

        client.control("POST", "/refuse-handshakes", QJsonObject{{"count", 0}});
        QTRY_COMPARE_WITH_TIMEOUT(client.sync->delivery("local-1"), Delivery::None, kWait);
        await(client.sync->awaitMessages(sid));
        QCOMPARE(client.count(sid, Kind::UserText, "written while refused"), 1);
        QCOMPARE(serverCopies(client, sid, "local-1"), 1);
        QCOMPARE(companionReceived(client, sid), 1);
        QVERIFY(!client.outbox->get("local-1"));

        // Once arrived it is not kept: the next start sends nothing.
        client.restart();
        QVERIFY(client.restoreConnected());
        await(client.sync->awaitIdle());
        QCOMPARE(serverCopies(client, sid, "local-1"), 1);
        QCOMPARE(companionReceived(client, sid), 1);
    }

    // The outbox an earlier version kept in one document (written here by that version's store) is read on
    // the next start: its message goes, once, and the document is gone.
    void aMessageKeptByTheEarlierVersionStillGoes() {
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid = refusedClient(client);
        QVERIFY(!sid.isEmpty());
        await(client.sync->sendMessage(sid, "kept the old way"));
        const std::optional<QString> value = client.outbox->get("local-1");
        QVERIFY(value);
        client.outbox->clearAll();
        const QString former = client.path() + "/message-outbox.json";
        {
            KeyValueStore earlier(client.path(), "message-outbox");
            earlier.set("local-1", *value);
        }
        QVERIFY(QFile::exists(former));
        client.restart();
        QVERIFY(!QFile::exists(former));
        QCOMPARE(client.outbox->get("local-1"), value);
        client.control("POST", "/refuse-handshakes", QJsonObject{{"count", 0}});
        QVERIFY(client.restoreConnected());
        QTRY_COMPARE_WITH_TIMEOUT(client.sync->delivery("local-1"), Delivery::None, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(serverCopies(client, sid, "local-1"), 1, kWait);
        await(client.sync->awaitMessages(sid));
        QCOMPARE(client.count(sid, Kind::UserText, "kept the old way"), 1);
        QCOMPARE(companionReceived(client, sid), 1);
    }

    // A message that cannot be written to the outbox (here its folder cannot be made) says so: kept in
    // memory and shown, it would be lost by a restart. Once the disk takes messages again it is kept, when
    // asked to or with the next message written.
    void aMessageThatCannotBeKeptSaysSo() {
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid = refusedClient(client);
        QVERIFY(!sid.isEmpty());
        QFile blocker(client.outbox->folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSignalSpy changes(client.sync.get(), &Sync::deliveryChanged);
        await(client.sync->sendMessage(sid, "nowhere to keep it"));
        QCOMPARE(client.sync->delivery("local-1"), Delivery::Unsent);
        QVERIFY(!client.sync->isKeptOnDevice("local-1"));
        QVERIFY(!changes.isEmpty());
        QVERIFY(client.log.getLogs().join('\n').contains("could not be kept on this device"));

        QVERIFY(blocker.remove());
        changes.clear();
        client.sync->resendMessage("local-1");
        QVERIFY(client.sync->isKeptOnDevice("local-1"));
        QVERIFY(client.outbox->get("local-1"));
        QCOMPARE(changes.size(), 1);

        client.outbox->clearAll();
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        await(client.sync->sendMessage(sid, "also nowhere"));
        QVERIFY(!client.sync->isKeptOnDevice("local-2"));
        QVERIFY(blocker.remove());
        await(client.sync->sendMessage(sid, "the disk is back"));
        QVERIFY(client.sync->isKeptOnDevice("local-2"));
        QVERIFY(client.sync->isKeptOnDevice("local-3"));
        QVERIFY(client.outbox->get("local-2"));
        QVERIFY(client.outbox->get("local-3"));
    }

    // The earlier run's message did reach the server, but its copy never came back before the program
    // closed: the next run finds it in the session's messages and does not send it again.
    void aKeptMessageTheServerAlreadyHoldsIsNotSentTwice() {
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid = refusedClient(client);
        QVERIFY(!sid.isEmpty());
        await(client.sync->sendMessage(sid, "already there"));
        const QJsonObject kept =
            QJsonDocument::fromJson(client.outbox->get("local-1").value_or(QString()).toUtf8()).object();
        QVERIFY(!kept.value("message").toString().isEmpty());
        client.restart();
        // What the earlier link carried, as the server stored it.
        HttpRequest post;
        post.method = "POST";
        post.url = serverUrl(standIn.url(), "/v1/sessions/" + sid + "/messages");
        post.headers = {{"Authorization", "Bearer " + client.account.token.toUtf8()},
                        {"Content-Type", "application/json"}};
        post.body = QJsonDocument(QJsonObject{{"message", kept.value("message")}, {"localId", "local-1"}})
                        .toJson(QJsonDocument::Compact);
        QVERIFY(await(sendHttp(standIn.network(), post)).ok());
        client.control("POST", "/refuse-handshakes", QJsonObject{{"count", 0}});

        QVERIFY(client.restoreConnected());
        QTRY_COMPARE_WITH_TIMEOUT(client.sync->delivery("local-1"), Delivery::None, kWait);
        await(client.sync->awaitIdle());
        QCOMPARE(client.count(sid, Kind::UserText, "already there"), 1);
        QCOMPARE(serverCopies(client, sid, "local-1"), 1);
        QCOMPARE(companionReceived(client, sid), 1);
    }

    // A kept value that does not open with its session's key (damaged on disk) is never sent: the server
    // would hand the agent a message nobody can read. It stays stored; the messages after it still go.
    void aKeptMessageThatDoesNotOpenIsNotSent() {
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid = refusedClient(client);
        QVERIFY(!sid.isEmpty());
        await(client.sync->sendMessage(sid, "damaged"));
        await(client.sync->sendMessage(sid, "intact"));
        QJsonObject kept =
            QJsonDocument::fromJson(client.outbox->get("local-1").value_or(QString()).toUtf8()).object();
        QVERIFY(!kept.value("message").toString().isEmpty());
        kept.insert("message", QString::fromLatin1(QByteArray(64, 'x').toBase64()));
        const QString damaged = QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact));
        QVERIFY(client.outbox->set("local-1", damaged));
        client.restart();
        client.control("POST", "/refuse-handshakes", QJsonObject{{"count", 0}});
        QVERIFY(client.restoreConnected());
        QTRY_COMPARE_WITH_TIMEOUT(client.sync->delivery("local-2"), Delivery::None, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(serverCopies(client, sid, "local-2"), 1, kWait);
        QCOMPARE(serverCopies(client, sid, "local-1"), 0);
        QCOMPARE(companionReceived(client, sid), 1);
        QCOMPARE(client.sync->delivery("local-1"), Delivery::None);
        QCOMPARE(client.outbox->get("local-1"), std::optional<QString>(damaged));
    }

    // A kept message whose session is gone from the server cannot go anywhere: it is dropped, not retried
    // for ever; a stored value that is not a message is left as it is.
    void aKeptMessageOfASessionGoneIsDropped() {
        const StandIn::Account account = standIn.createAccount();
        SyncHarness client(standIn, account);
        const QString sid = refusedClient(client);
        QVERIFY(!sid.isEmpty());
        await(client.sync->sendMessage(sid, "to nowhere"));
        QVERIFY(client.outbox->set("garbage", "{not json"));
        client.restart();
        HttpRequest request;
        request.method = "DELETE";
        request.url = serverUrl(standIn.url(), "/v1/sessions/" + sid);
        request.headers = {{"Authorization", "Bearer " + account.token.toUtf8()}};
        QVERIFY(await(sendHttp(standIn.network(), request)).ok());
        client.control("POST", "/refuse-handshakes", QJsonObject{{"count", 0}});
        QVERIFY(client.restoreConnected());
        QTRY_COMPARE_WITH_TIMEOUT(client.sync->delivery("local-1"), Delivery::None, kWait);
        QVERIFY(!client.outbox->get("local-1"));
        QCOMPARE(client.outbox->get("garbage"), std::optional<QString>("{not json"));
    }
};

QTEST_GUILESS_MAIN(SyncOutboxTest)
#include "test_sync_outbox.moc"
