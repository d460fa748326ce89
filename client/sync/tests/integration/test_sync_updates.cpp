/*
 * Sends hand-made server events to a connected client and checks what they change in its storage.
 * Every test starts with a new account, one seeded session and the machine that belongs to it, and
 * its client is destroyed afterwards. Updates are pushed first and then settled: one more update
 * is sent, and once its effect shows, the state can be read without further waiting. Ephemeral
 * events are not covered by that marker, so their effects are polled for.
 */
#include "encryption/artifact_encryption.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "sync_harness.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {
constexpr int kWait = 20000;
}

// Realtime updates pushed by the server, one kind at a time; each check ends with a marker update whose
// effect shows that everything before it has been applied (updates are applied in arrival order).
class SyncUpdatesTest : public QObject {
    Q_OBJECT

    StandIn standIn;
    std::unique_ptr<SyncHarness> client;
    QString sid;
    QString machineId;
    // Not reset between tests, so no marker repeats.
    int markers = 0;

    void push(const QJsonObject& body) { client->control("POST", "/updates", QJsonObject{{"body", body}}); }
    // Ephemeral events are wrapped in "payload" and name their kind in "type", where updates use
    // "body" and "t".
    void pushEphemeral(const QJsonObject& payload) {
        client->control("POST", "/ephemeral", QJsonObject{{"payload", payload}});
    }
    // Waits until every update sent before has been applied.
    bool settle() {
        // The number makes each marker new. With a repeated name, the wait below could end at once
        // on the value left by an earlier call.
        const QString marker = QStringLiteral("marker-%1").arg(++markers);
        push(QJsonObject{{"t", "update-account"}, {"id", client->account.id}, {"firstName", marker}});
        // Keeps the event loop running while it waits, so the client can work, and returns false
        // on a timeout. Callers must check the result, or they would go on to read a state that is
        // not settled.
        return QTest::qWaitFor(
            [&] { return client->storage->state().profile.fields.value("firstName").toString() == marker; },
            kWait);
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    void init() {
        client = std::make_unique<SyncHarness>(standIn, standIn.createAccount());
        // Seeded before the client connects, so that the session and its machine are part of the
        // first load and updates for them find something known.
        const QJsonObject seeded = client->control("POST", "/sessions", QJsonObject{}).toObject();
        sid = seeded.value("id").toString();
        machineId = seeded.value("machineId").toString();
        QVERIFY(client->restoreConnected());
        // Clears whatever connecting set in motion and shows that pushed updates arrive. If it
        // fails, Qt Test does not run the test function.
        QVERIFY(settle());
    }

    // Qt Test calls this after a failed test as well, so no client is carried over into the next
    // one.
    void cleanup() { client.reset(); }

    void invalidUpdatesAreDroppedAndTheRestStillApply() {
        push(QJsonObject{{"t", "new-message"}, {"sid", sid}}); // no message
        push(QJsonObject{{"t", "no-such-kind"}});
        // The marker was sent behind the two bad updates, so its arrival shows that they did not
        // block the queue.
        QVERIFY(settle());
        QVERIFY(client->storage->session(sid));
    }

    void sessionFlagsFollowTheUpdatesInOrder() {
        // Each of these two updates carries one flag only, so the second one shows whether a flag
        // that is left out keeps its value.
        push(QJsonObject{{"t", "update-session"}, {"id", sid}, {"thinking", true}});
        push(QJsonObject{{"t", "update-session"}, {"id", sid}, {"active", false}});
        QVERIFY(settle());
        QCOMPARE(client->storage->session(sid)->thinking, true); // kept when the update has no flag
        QCOMPARE(client->storage->session(sid)->active(), false);
        // Names the session by "sid" where the two updates before used "id": both forms have to
        // reach it.
        push(QJsonObject{{"t", "update-session"}, {"sid", sid}, {"thinking", false}, {"active", true}});
        QVERIFY(settle());
        QCOMPARE(client->storage->session(sid)->thinking, false);
        QCOMPARE(client->storage->session(sid)->active(), true);
    }

    void machineUpdates() {
        push(QJsonObject{{"t", "update-machine"}, {"machineId", "never-seen"}, {"active", true}});
        // Carries no active flag, and the machine is expected to be active afterwards.
        push(QJsonObject{{"t", "update-machine"}, {"machineId", machineId}});
        QVERIFY(settle());
        QVERIFY(!client->storage->state().machines.contains("never-seen"));
        QCOMPARE(client->storage->state().machines.value(machineId).value("active").toBool(), true);
        // An ephemeral event for the same machine, now with the flag set to false. Its effect is
        // polled for, because the marker in settle only follows updates.
        pushEphemeral(
            QJsonObject{{"type", "machine-activity"}, {"id", machineId}, {"active", false}, {"activeAt", 5}});
        QTRY_COMPARE_WITH_TIMEOUT(client->storage->state().machines.value(machineId).value("active").toBool(),
                                  false, kWait);
    }

    // A machine registered while the client runs: its first update comes before the client holds its key.
    void aMachineRegisteredLaterAppearsWithoutARefresh() {
        const QString id =
            client->control("POST", "/machines", QJsonObject{{"metadata", QJsonObject{{"host", "late-box"}}}})
                .toObject()
                .value("id")
                .toString();
        // The test asks for no refresh, so the client has to fetch the new machine by itself.
        QTRY_VERIFY_WITH_TIMEOUT(client->storage->state().machines.contains(id), 5000);
        const QJsonObject machine = client->storage->state().machines.value(id);
        // A readable host shows that the metadata was opened and that more than the bare id is
        // held.
        QCOMPARE(machine.value("metadata").toObject().value("host").toString(), QString("late-box"));
        QCOMPARE(machine.value("active").toBool(), true);
        // Its later updates apply as any known machine's do.
        push(QJsonObject{{"t", "update-machine"}, {"machineId", id}, {"active", false}});
        QVERIFY(settle());
        QCOMPARE(client->storage->state().machines.value(id).value("active").toBool(), false);
    }

    // A burst of updates for machines the client holds no key for, while the machine list is slow to answer:
    // they ask for one read of the list between them and hold up none of the updates behind them.
    void keylessMachineUpdatesNeitherStallTheQueueNorPileUpReads() {
        // Counts the requests that the server is holding back at this moment.
        const auto heldReads = [&] {
            return client->control("GET", "/rest-holds").toObject().value("held").toArray().size();
        };
        // Set before the burst, so that a read of the machine list caused by it stays open and can
        // be counted.
        client->control("PUT", "/rest-holds", QJsonObject{{"prefixes", QJsonArray{"/v1/machines"}}});
        // The remainder gives keyless-0, 1, 0, 1, 0: five updates for two machines. One read per
        // update would make 5 and one per machine 2, so the single read expected below rules out
        // both.
        for (int i = 0; i < 5; ++i)
            push(
                QJsonObject{{"t", "update-machine"}, {"machineId", QStringLiteral("keyless-%1").arg(i % 2)}});
        const QString marker = QStringLiteral("after-the-burst");
        // Sends its marker by hand, because settle would allow kWait, which is 20 seconds, and
        // this check allows only 3.
        push(QJsonObject{{"t", "update-account"}, {"id", client->account.id}, {"firstName", marker}});
        // Well inside one update's own fetch limit.
        QTRY_COMPARE_WITH_TIMEOUT(client->storage->state().profile.fields.value("firstName").toString(),
                                  marker, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(heldReads(), 1, kWait);
        // The poll above stops at the first read it sees, so this pause gives a surplus one time
        // to appear before the second count.
        QTest::qWait(200);
        QCOMPARE(heldReads(), 1);
        // An empty list of prefixes lifts the hold. The final settle then shows that the queue
        // still works once the read can finish.
        client->control("PUT", "/rest-holds", QJsonObject{{"prefixes", QJsonArray{}}});
        QVERIFY(settle());
    }

    void activityReachesTheSessionAtOnceOnFirstSight() {
        pushEphemeral(QJsonObject{
            {"type", "activity"}, {"id", sid}, {"active", true}, {"activeAt", 1000}, {"thinking", true}});
        QTRY_COMPARE_WITH_TIMEOUT(client->storage->session(sid)->thinking, true, kWait);
        // The event has no time of its own for thinking: the value comes from its "activeAt",
        // 1000.
        QCOMPARE(client->storage->session(sid)->thinkingAt, 1000.0);
    }

    void artifactsOpenWithTheirOwnKey() {
        const QByteArray key(32, 'a');
        const auto artifact = ArtifactEncryption::create(key);
        // The header and body are sealed with the artifact's key, and that key is sealed with the
        // account's. The client must open the key first and can then read the other two.
        const QString wrapped = encodeBase64(client->sync->encryption()->encryptEncryptionKey(key));
        push(QJsonObject{{"t", "new-artifact"},
                         {"artifactId", "art-1"},
                         {"header", artifact->encryptHeader(QJsonObject{{"title", "Plan"}})},
                         {"headerVersion", 1},
                         {"body", artifact->encryptBody(QJsonObject{{"body", "step one"}})},
                         {"bodyVersion", 1},
                         {"dataEncryptionKey", wrapped},
                         {"seq", 1},
                         {"createdAt", 1},
                         {"updatedAt", 1}});
        QVERIFY(settle());
        QJsonObject stored = client->storage->state().artifacts.value("art-1");
        QCOMPARE(stored.value("title").toString(), QString("Plan"));
        QCOMPARE(stored.value("body").toString(), QString("step one"));
        QCOMPARE(stored.value("isDecrypted").toBool(), true);

        // Brings a new header but no key, so the client has to use the one it kept from the first
        // update. The body is left out and must stay as it was.
        push(QJsonObject{{"t", "update-artifact"},
                         {"artifactId", "art-1"},
                         {"header", QJsonObject{{"version", 2},
                                                {"value", artifact->encryptHeader(QJsonObject{
                                                              {"title", "Plan B"}, {"draft", true}})}}}});
        push(QJsonObject{{"t", "update-artifact"}, // a key never opened: left to the next list read
                         {"artifactId", "unknown"},
                         {"body", QJsonObject{{"version", 2}, {"value", "AAAA"}}}});
        QVERIFY(settle());
        stored = client->storage->state().artifacts.value("art-1");
        QCOMPARE(stored.value("title").toString(), QString("Plan B"));
        QCOMPARE(stored.value("draft").toBool(), true);
        QCOMPARE(stored.value("headerVersion").toInt(), 2);
        QCOMPARE(stored.value("body").toString(), QString("step one"));
        // The update for an unopened key must not leave a half-filled entry behind.
        QVERIFY(!client->storage->state().artifacts.contains("unknown"));

        push(QJsonObject{{"t", "delete-artifact"}, {"artifactId", "art-1"}});
        QVERIFY(settle());
        QVERIFY(!client->storage->state().artifacts.contains("art-1"));
    }

    void otherKinds() {
        // These three updates concern different parts of the state, so one settle after the last
        // of them covers them all.
        push(QJsonObject{
            {"t", "kv-batch-update"},
            {"changes", QJsonArray{QJsonObject{{"key", "rooms.a"}, {"value", "x"}, {"version", 1}}}}});
        push(QJsonObject{{"t", "new-feed-post"},
                         {"id", "feed-1"},
                         {"body", QJsonObject{{"kind", "text"}, {"text", "hi"}}},
                         {"cursor", "0-7"},
                         {"createdAt", 1},
                         {"repeatKey", QJsonValue::Null}});
        push(QJsonObject{{"t", "delete-session"}, {"sid", sid}});
        QVERIFY(settle());
        const auto& todoState =
            client->storage->state().todoState; // other prefixes never reach the task list
        // Passes when no task list is held and also when one is held without this key.
        QVERIFY(!todoState || !todoState->value("versions").toObject().contains("rooms.a"));
        QVERIFY(!client->storage->session(sid));
        const auto& feed = client->storage->state().feedItems;
        // The pushed post has no "counter" field: it is derived from the cursor, where "0-7" gives
        // 7. The search covers the whole list, so the post's position does not matter.
        QVERIFY(std::any_of(feed.begin(), feed.end(), [](const QJsonObject& item) {
            return item.value("id") == "feed-1" && item.value("counter").toDouble() == 7;
        }));
        // A new session announced by the server is read with the list.
        const QString second =
            client->control("POST", "/sessions", QJsonObject{}).toObject().value("id").toString();
        // Polled for, because this session arrives through a read of the list, and settle waits
        // only for pushed updates.
        QTRY_VERIFY_WITH_TIMEOUT(client->storage->session(second), kWait);
    }
};

QTEST_GUILESS_MAIN(SyncUpdatesTest)
#include "test_sync_updates.moc"
