#include "connection/artifacts_client.h"
#include "connection/rest_client.h"
#include "encryption/artifact_encryption.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "sync_harness.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {
constexpr int kWaitMs = 10000;
// Undefined sessions and an empty draft mean that the field was not given, which differs from an
// empty array or false. The realtime test depends on this: leaving draft out of an update makes
// the key vanish from the stored record.
ArtifactContent content(std::optional<QString> title, std::optional<QString> body,
                        QJsonValue sessions = QJsonValue(QJsonValue::Undefined),
                        std::optional<bool> draft = std::nullopt) {
    ArtifactContent written;
    written.title = std::move(title);
    written.body = std::move(body);
    written.sessions = std::move(sessions);
    written.draft = draft;
    return written;
}

// Compared with the exception's text word for word, so rewording the engine's message fails the
// conflict test.
const QString kConflict = "Artifact was modified by another client. Please refresh and try again.";
} // namespace

// Artifacts of one account, written and read by two clients of it through the stand-in server.
class SyncArtifactsTest : public QObject {
    Q_OBJECT

    StandIn standIn;
    // Declared after standIn, to which the harness keeps a reference, so that it is destroyed
    // first.
    std::unique_ptr<SyncHarness> client;

    // An id the store does not hold gives an empty object, whose versions read as 0 and whose
    // title is empty. The waiting conditions below can therefore poll before the artifact has
    // arrived.
    QJsonObject stored(SyncHarness& harness, const QString& id) const {
        return harness.storage->state().artifacts.value(id);
    }

    // Asks the server anew on each call, so the result is a snapshot; an unknown id gives an empty
    // object.
    QJsonObject onServer(const QString& id) {
        for (const auto& value : client->control("GET", "/state").toObject().value("artifacts").toArray()) {
            if (value.toObject().value("id").toString() == id)
                return value.toObject();
        }
        return {};
    }

    // The artifact updates the server has published so far.
    QList<QJsonObject> publishedUpdates(const QString& kind) {
        // The server's order is kept, which matters to callers that index the result to tell an
        // earlier update from a later one.
        QList<QJsonObject> found;
        for (const auto& value : client->control("GET", "/state").toObject().value("updates").toArray()) {
            const QJsonObject body = value.toObject().value("body").toObject();
            if (body.value("t").toString() == kind)
                found.append(body);
        }
        return found;
    }

    // Stores a record as another writer made it, without going through the engine.
    void storeRaw(const QString& id, const QString& wrappedKey, const QString& header) {
        RestClient rest(RestClient::Dependencies{standIn.network(), [this] { return standIn.url(); }, nullptr,
                                                 Backoff{}});
        const AuthCredentials credentials{client->account.token, client->account.secret};
        await(createArtifact(rest, credentials,
                             QJsonObject{{"id", id}, {"header", header}, {"dataEncryptionKey", wrappedKey}}));
    }

    // Gives null when the client cannot connect, because QVERIFY cannot be used in a function that
    // returns a value; callers check the pointer themselves. Waiting for the queue means the first
    // list has been dealt with before a test looks at the store.
    std::unique_ptr<SyncHarness> secondDevice() {
        auto device = std::make_unique<SyncHarness>(standIn, client->account);
        if (!device->restoreConnected())
            return nullptr;
        await(device->sync->artifactsSync().awaitQueue());
        return device;
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    void init() {
        client = std::make_unique<SyncHarness>(standIn, standIn.createAccount());
        QVERIFY(client->restoreConnected());
        // The first list, once read, would take the bodies of what a test writes out of the store again.
        await(client->sync->artifactsSync().awaitQueue());
    }

    // Runs after a failed test as well, so no client stays connected into the next one.
    void cleanup() { client.reset(); }

    void theListOpensHeadersKeepsUnreadableOnesUntitledAndDropsUnopenedKeys() {
        Sync& sync = *client->sync;
        const QString plain = await(sync.createArtifact(content("Plan", "step one")));
        const QString draft =
            await(sync.createArtifact(content("Draft", std::nullopt, QJsonArray{"s1", "s2"}, true)));
        // This key is wrapped properly for the account, so in the next record only the header is
        // unreadable.
        const SecureBytes key = ArtifactEncryption::generateDataEncryptionKey();
        const QString wrapped = encodeBase64(sync.encryption()->encryptEncryptionKey(key.view()));
        storeRaw("garbled-header", wrapped, encodeBase64("not a sealed header"));
        // The reverse case: the header is sealed correctly, but the wrapped key is filler that
        // cannot be opened, so nothing of the record can be read.
        storeRaw("foreign-key", encodeBase64(QByteArray(1, 0) + QByteArray(80, 'x')),
                 ArtifactEncryption::create(key.view())->encryptHeader({{"title", "Hidden"}}));

        const auto device = secondDevice(); // knows none of the keys: everything comes from the list
        QVERIFY(device);
        const auto& artifacts = device->storage->state().artifacts;
        // Four records were stored; the one whose key does not open is left out, and the plan, the
        // draft and the garbled header remain.
        QCOMPARE(artifacts.size(), qsizetype(3));
        QVERIFY(!artifacts.contains("foreign-key"));
        const QJsonObject first = artifacts.value(plain);
        QCOMPARE(first.value("title").toString(), QString("Plan"));
        QCOMPARE(first.value("isDecrypted").toBool(), true);
        QVERIFY(!first.contains("body")); // not loaded yet
        QCOMPARE(first.value("headerVersion").toDouble(), 1.0);
        QCOMPARE(first.value("bodyVersion").toDouble(), 1.0);
        QCOMPARE(artifacts.value(draft).value("sessions"), QJsonValue(QJsonArray{"s1", "s2"}));
        QCOMPARE(artifacts.value(draft).value("draft"), QJsonValue(true));
        const QJsonObject garbled = artifacts.value("garbled-header");
        QCOMPARE(garbled.value("title"), QJsonValue(QJsonValue::Null));
        QCOMPARE(garbled.value("isDecrypted").toBool(), false);
        // The garbled record still counts as visible: three held less one draft gives two.
        QCOMPARE(device->storage->visibleArtifacts().size(), size_t(2)); // the draft stays out of sight

        const auto withBody = await(device->sync->fetchArtifactWithBody(plain));
        QVERIFY(withBody);
        QCOMPARE(withBody->value("body").toString(), QString("step one"));
        QCOMPARE(withBody->value("title").toString(), QString("Plan"));
        QVERIFY(!stored(*device, plain).contains("body")); // reading one leaves the store alone
        const auto titleOnly = await(device->sync->fetchArtifactWithBody(draft));
        QVERIFY(titleOnly);
        // A loaded artifact that has no body carries null, whereas one whose body was not loaded
        // has no such key at all.
        QCOMPARE(titleOnly->value("body"), QJsonValue(QJsonValue::Null));
        // A record that cannot be opened and an id that does not exist both give an empty result
        // instead of an exception, unlike updateArtifact() with an unknown id.
        QVERIFY(!await(device->sync->fetchArtifactWithBody("foreign-key")));
        QVERIFY(!await(device->sync->fetchArtifactWithBody("no-such-artifact")));
    }

    void createThenUpdateSendsOnlyWhatChanged() {
        Sync& sync = *client->sync;
        const QString id = await(sync.createArtifact(content("Notes", "first")));
        QJsonObject record = stored(*client, id);
        QCOMPARE(record.value("title").toString(), QString("Notes"));
        QCOMPARE(record.value("body").toString(), QString("first"));
        QCOMPARE(record.value("isDecrypted").toBool(), true);
        QCOMPARE(record.value("headerVersion").toDouble(), 1.0);

        // Content equal to what is stored must publish nothing, which the count of 0 on the server
        // shows.
        await(sync.updateArtifact(id, content("Notes", "first")));
        QCOMPARE(publishedUpdates("update-artifact").size(), 0);

        await(sync.updateArtifact(id, content("Renamed", "first")));
        await(sync.updateArtifact(id, content("Renamed", "second")));
        const QList<QJsonObject> sent = publishedUpdates("update-artifact");
        QCOMPARE(sent.size(), 2);
        // The first update changed the title alone and so carries only a header; the second
        // changed the text alone and carries only a body.
        QVERIFY(sent[0].contains("header") && !sent[0].contains("body"));
        QVERIFY(!sent[1].contains("header") && sent[1].contains("body"));
        record = stored(*client, id);
        QCOMPARE(record.value("title").toString(), QString("Renamed"));
        QCOMPARE(record.value("body").toString(), QString("second"));
        // Header and body are versioned separately. Each changed once, so both go from 1 to 2
        // although two updates were sent.
        QCOMPARE(record.value("headerVersion").toDouble(), 2.0);
        QCOMPARE(record.value("bodyVersion").toDouble(), 2.0);
        QCOMPARE(onServer(id).value("headerVersion").toDouble(), 2.0);

        // Reading on another client shows that each partial update left the other half on the
        // server intact and readable.
        const auto device = secondDevice();
        QVERIFY(device);
        const auto reread = await(device->sync->fetchArtifactWithBody(id));
        QVERIFY(reread);
        QCOMPARE(reread->value("title").toString(), QString("Renamed"));
        QCOMPARE(reread->value("body").toString(), QString("second"));

        try {
            await(sync.updateArtifact("no-such-artifact", content("x", "y")));
            QFAIL("an unknown artifact was updated");
        } catch (const std::exception& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QString("Artifact not found"));
        }
    }

    void withoutCredentialsNothingIsWritten() {
        // The constructor stores credentials, but without restore() the engine has not taken them
        // up. Writing then throws, reading one artifact gives an empty result, and reading the
        // list returns without adding anything to the store.
        SyncHarness signedOut(standIn, client->account); // never started
        try {
            await(signedOut.sync->createArtifact(content("x", std::nullopt)));
            QFAIL("created without credentials");
        } catch (const std::exception& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QString("Not authenticated"));
        }
        QVERIFY(!await(signedOut.sync->fetchArtifactWithBody("any")));
        await(signedOut.sync->fetchArtifactsList());
        QVERIFY(signedOut.storage->state().artifacts.isEmpty());
    }

    void aConflictFailsAndLeavesTheStoredArtifactAsItWas() {
        const QString id = await(client->sync->createArtifact(content("Shared", "text")));
        // Handles pending updates before the connection goes, so that they do not alter the record
        // compared further down.
        await(client->sync->awaitUpdates());
        client->control("POST", "/drop", QJsonObject{{"mode", "server"}}); // this device misses what follows
        // The other device must not write before this client is really off, or its update could
        // still arrive here, bring the version up to date and leave no conflict to test.
        QVERIFY(QTest::qWaitFor([&] { return client->storage->socketStatus() != "connected"; }, kWaitMs));
        const auto device = secondDevice();
        QVERIFY(device);
        await(device->sync->updateArtifact(id, content("Theirs", "text")));

        const QJsonObject before = stored(*client, id);
        try {
            // This client still holds header version 1 while the other device's title has taken
            // the server to 2, so the write is refused.
            await(client->sync->updateArtifact(id, content("Mine", "text")));
            QFAIL("a stale write went through");
        } catch (const std::exception& error) {
            QCOMPARE(QString::fromUtf8(error.what()), kConflict);
        }
        QCOMPARE(stored(*client, id), before);
        // Read through the other device, which fetches from the server, to show that the refused
        // title did not get there either.
        const auto server = await(device->sync->fetchArtifactWithBody(id));
        QVERIFY(server);
        QCOMPARE(server->value("title").toString(), QString("Theirs"));
    }

    void realtimeUpdatesAgreeWithTheList() {
        const auto device = secondDevice();
        QVERIFY(device);
        Sync& sync = *client->sync;
        const QString id = await(device->sync->createArtifact(content("Idea", "v1", QJsonArray{"s1"}, true)));
        QVERIFY(QTest::qWaitFor([&] { return client->storage->state().artifacts.contains(id); }, kWaitMs));
        QCOMPARE(stored(*client, id).value("draft"), QJsonValue(true)); // the new draft stays a draft here
        QCOMPARE(stored(*client, id).value("sessions"), QJsonValue(QJsonArray{"s1"}));
        // An update about a new artifact brings its body along, unlike an entry of the list.
        QCOMPARE(stored(*client, id).value("body").toString(), QString("v1"));

        await(device->sync->updateArtifact(id, content("Idea", "v2", QJsonArray{"s1"}, true)));
        // Only the body differs in this update, so bodyVersion is the field that tells when it has
        // arrived; the header stays at version 1.
        QVERIFY(QTest::qWaitFor([&] { return stored(*client, id).value("bodyVersion").toDouble() == 2; },
                                kWaitMs));
        QCOMPARE(stored(*client, id).value("body").toString(), QString("v2"));
        // Taken before the list is read, since that read replaces the record built from updates.
        const QJsonObject fromUpdates = stored(*client, id);
        await(sync.fetchArtifactsList());
        const QJsonObject fromList = stored(*client, id);
        for (const char* field :
             {"title", "sessions", "draft", "headerVersion", "bodyVersion", "isDecrypted"})
            QCOMPARE(fromList.value(field), fromUpdates.value(field));
        QVERIFY(!fromList.contains("body")); // the list carries no bodies

        // The versions learnt from the updates are the ones the server expects.
        await(sync.updateArtifact(id, content("Idea, refined", "v3", QJsonArray{"s1"})));
        // The body went through v1, v2 and v3, so version 3 shows that the other device has
        // received this write.
        QVERIFY(QTest::qWaitFor([&] { return stored(*device, id).value("bodyVersion").toDouble() == 3; },
                                kWaitMs));
        QCOMPARE(stored(*device, id).value("title").toString(), QString("Idea, refined"));
        QVERIFY(!stored(*device, id).contains("draft"));
        QCOMPARE(client->storage->visibleArtifacts().size(), size_t(1));

        // An update for an artifact this device does not hold brings the list in again.
        client->storage->deleteArtifact(id);
        // The artifact was removed from this client's store alone; the server and the other device
        // still hold it, so the update can be written.
        await(device->sync->updateArtifact(id, content("Final", "v3", QJsonArray{"s1"})));
        QVERIFY(QTest::qWaitFor(
            [&] { return stored(*client, id).value("title").toString() == QLatin1String("Final"); },
            kWaitMs));
        // The header was 1 at creation, 2 with "Idea, refined" and 3 with "Final"; the v2 write
        // changed only the body and did not count.
        QCOMPARE(stored(*client, id).value("headerVersion").toDouble(), 3.0);
    }
};

// Supplies a QCoreApplication without a display, whose event loop await() and qWaitFor need.
QTEST_GUILESS_MAIN(SyncArtifactsTest)
#include "test_sync_artifacts.moc"
