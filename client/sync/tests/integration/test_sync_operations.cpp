/*
 * Exercises the calls that act on a session or machine for the user, from reading files and
 * running commands to spawning, deleting, renaming and joining a share. Each test starts with a
 * connected client and one seeded session, and judges a call by its returned value, by the
 * client's storage or by what was seen of it outside the client. Odd answers are scripted through
 * /rpc-behaviour just before the call they are meant for, so the order of calls within a test
 * matters.
 */
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "encryption/machine_encryption.h"
#include "sync/operations.h"
#include "sync/sharing.h"
#include "sync_harness.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

class SyncOperationsTest : public QObject {
    Q_OBJECT

    StandIn standIn;
    // Lives for one test or data row: init() makes it and cleanup() destroys it. The ids and the
    // path below belong to the same seeded session and are replaced with it.
    std::unique_ptr<SyncHarness> client;
    QString sid;
    QString machineId;
    QString path;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    // Runs before each test and each data row, so a session deleted or killed by one does not
    // affect the next. If the connection fails here, QTest skips that test's body.
    void init() {
        client = std::make_unique<SyncHarness>(standIn, standIn.createAccount());
        const QJsonObject seeded =
            client
                ->control("POST", "/sessions",
                          QJsonObject{{"git", true}, {"files", QJsonObject{{"a.txt", "hello\n"}}}})
                .toObject();
        sid = seeded.value("id").toString();
        machineId = seeded.value("machineId").toString();
        path = seeded.value("path").toString();
        QVERIFY(client->restoreConnected());
    }

    // Ends the old client right after its test; without this it would stay alive while the next
    // init() builds and connects another.
    void cleanup() { client.reset(); }

    void sessionCallsFoldTheirFailuresIntoTheResult() {
        const QJsonObject file = await(sessionReadFile(*client->sync, sid, "a.txt"));
        QCOMPARE(decodeBase64(file.value("content").toString()), QByteArray("hello\n"));

        // Scripts one refusal of "bash". The call must not throw: the refusal comes back as
        // success false, exit code -1 and the same text in stderrText and error.
        client->control("POST", "/rpc-behaviour",
                        QJsonObject{{"method", "bash"}, {"behaviour", "refuse"}, {"error", "no shell"}});
        const ShellResult refused = await(sessionBash(*client->sync, sid, BashRequest{"true", path, 1000}));
        QCOMPARE(refused.success, false);
        QCOMPARE(refused.exitCode, -1);
        QVERIFY(!refused.stderrText.isEmpty());
        QCOMPARE(refused.error.value_or(QString()), refused.stderrText);
        const ShellResult machineRefused = await(machineBash(*client->sync, machineId, "true", path));
        QCOMPARE(machineRefused.success, true); // the refusal was used up by the first call
        // The session folder is a git repository, yet only a.txt is listed, because ripgrep leaves
        // out hidden entries such as .git. The output ends in a newline, hence the trim.
        const RipgrepResult listing = await(sessionRipgrep(*client->sync, sid, {"--files"}, QString()));
        QCOMPARE(listing.success, true);
        QCOMPARE(listing.stdoutText.trimmed(), QString("a.txt"));
        await(sessionAbort(*client->sync, sid));
        const QJsonObject state = client->control("GET", "/state").toObject();
        const QJsonArray aborts = state.value("companion")
                                      .toObject()
                                      .value("sessions")
                                      .toArray()
                                      .first()
                                      .toObject()
                                      .value("aborts")
                                      .toArray();
        QCOMPARE(aborts.first().toString(), kAbortReason);
        // Comes last, since the calls above need a session that is still running.
        QCOMPARE(await(sessionKill(*client->sync, sid)).value("success").toBool(), true);
    }

    void spawnAnswers() {
        // The third field is the approval to create a folder. Without it a missing folder brings a
        // question back; the same request with true then succeeds.
        const QJsonObject ask = await(machineSpawnNewSession(
            *client->sync, SpawnRequest{machineId, "fresh-folder", false, "", "claude"}));
        QCOMPARE(ask.value("type").toString(), QString("requestToApproveDirectoryCreation"));
        const QJsonObject made = await(machineSpawnNewSession(
            *client->sync, SpawnRequest{machineId, "fresh-folder", true, "", "claude"}));
        QCOMPARE(made.value("type").toString(), QString("success"));
        QVERIFY(!made.value("sessionId").toString().isEmpty());

        client->control("POST", "/rpc-behaviour",
                        QJsonObject{{"method", "spawn-tandry-session"},
                                    {"behaviour", "answer"},
                                    {"result", QJsonObject{{"error", "x"}}}});
        const QJsonObject failed = await(
            machineSpawnNewSession(*client->sync, SpawnRequest{machineId, "other", true, "", "claude"}));
        // An answer with only an "error" and no type is turned into a typed one: {"error": "x"}
        // becomes type "error" with errorMessage "x". Comparing whole objects shows that nothing
        // else is added.
        QCOMPARE(failed, (QJsonObject{{"type", "error"}, {"errorMessage", "x"}}));
        // An empty error text does not count as a failure, so this answer passes through with its
        // sessionId.
        client->control(
            "POST", "/rpc-behaviour",
            QJsonObject{{"method", "spawn-tandry-session"},
                        {"behaviour", "answer"},
                        {"result", QJsonObject{{"type", "success"}, {"sessionId", "s"}, {"error", ""}}}});
        const QJsonObject passed = await(
            machineSpawnNewSession(*client->sync, SpawnRequest{machineId, "other", true, "", "claude"}));
        QCOMPARE(passed.value("sessionId").toString(), QString("s"));
    }

    // An agent or token not chosen is left out of the call (the daemon refuses an empty one).
    void spawnSendsOnlyWhatWasChosen_data() {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QJsonObject>("sent");
        const QJsonObject base{{"type", "spawn-in-directory"}, {"approvedNewDirectoryCreation", true}};
        // Both are copies, so the inserts below leave base as the call with nothing chosen.
        QJsonObject agent = base, both = base;
        agent.insert("agent", "codex");
        both.insert("agent", "claude");
        both.insert("token", "tok-1");
        QTest::newRow("nothing chosen (the machine screen)") << QString() << QString() << base;
        QTest::newRow("an agent") << "codex" << QString() << agent;
        QTest::newRow("an agent and a token") << QString("claude") << QString("tok-1") << both;
    }
    void spawnSendsOnlyWhatWasChosen() {
        QFETCH(QString, agent);
        QFETCH(QString, token);
        QFETCH(QJsonObject, sent);
        const QString folder = path + "/spawned";
        const QJsonObject answer =
            await(machineSpawnNewSession(*client->sync, SpawnRequest{machineId, folder, true, token, agent}));
        QCOMPARE(answer.value("type").toString(), QString("success"));
        const QJsonArray calls = client->control("GET", "/state")
                                     .toObject()
                                     .value("companion")
                                     .toObject()
                                     .value("rpcLog")
                                     .toArray();
        // The loop does not stop at a match, so the latest spawn call wins. If none was logged,
        // params stays empty and the comparison fails.
        QJsonObject params;
        for (const QJsonValue& call : calls) {
            if (call.toObject().value("method").toString() == u"spawn-tandry-session")
                params = call.toObject().value("params").toObject();
        }
        // Added here and not in the data rows, because QTest runs the _data slot before init() has
        // set this row's path.
        sent.insert("directory", folder);
        // A whole-object comparison, so an agent or token sent as an empty string would fail as an
        // extra field.
        QCOMPARE(params, sent);
    }

    // Deleting must be repeatable: the first call removes the session and its key locally, the
    // second meets a session already gone and still reports success.
    void deletingTwiceSucceedsAndRemovesLocally() {
        QVERIFY(client->storage->session(sid));
        QCOMPARE(await(sessionDelete(*client->sync, sid)).value("success").toBool(), true);
        QVERIFY(!client->storage->session(sid));
        QVERIFY(!client->sync->encryption()->getSessionEncryption(sid));
        QCOMPARE(await(sessionDelete(*client->sync, sid)).value("success").toBool(),
                 true); // 404 counts as done
    }

    void renamingAMachineMergesTheServersCopyOnAConflict() {
        const QJsonObject machine = client->storage->state().machines.value(machineId);
        const double version = machine.value("metadataVersion").toDouble();
        // Keeps version - 1 below from going negative.
        QVERIFY(version >= 1);
        QJsonObject metadata = machine.value("metadata").toObject();
        metadata.insert("displayName", "Work laptop");
        metadata.remove("host"); // the stale copy lacks a field the server has
        // The outdated version provokes the conflict. With version 1 the call starts from 0, is
        // refused, merges with the server's copy and saves again, giving 2.
        const MachineMetadataUpdate update =
            await(machineUpdateMetadata(*client->sync, machineId, metadata, version - 1));
        QCOMPARE(update.version, version + 1);
        const auto opened =
            client->sync->encryption()->getMachineEncryption(machineId)->decryptRaw(update.metadata);
        QVERIFY(opened);
        QCOMPARE(opened->toObject().value("displayName").toString(), QString("Work laptop"));
        // "host" can only have come from the server's copy, while displayName came from ours, so
        // the result is a real merge and not one side winning.
        QCOMPARE(opened->toObject().value("host").toString(), QString("standin-host"));
    }

    // A key that is not 32 bytes is refused before anything leaves: no join request reaches the server.
    void joiningWithAShortKeySendsNothing_data() {
        QTest::addColumn<QString>("key");
        // One byte short, one byte over and text that does not decode must all end in the same
        // error.
        QTest::newRow("31 bytes") << encodeBase64(QByteArray(31, 'k'), Base64Variant::Url);
        QTest::newRow("33 bytes") << encodeBase64(QByteArray(33, 'k'), Base64Variant::Url);
        QTest::newRow("not base64") << QString("not a key!");
    }
    void joiningWithAShortKeySendsNothing() {
        QFETCH(QString, key);
        // Requests left over from the start are finished first, so the watch sees the join's own
        // traffic.
        await(client->sync->awaitIdle());
        QStringList requested;
        // Records the path of each finished request. The lambda holds a reference to a local list,
        // so it has to be disconnected before the function returns.
        const auto watch = connect(standIn.network(), &QNetworkAccessManager::finished, this,
                                   [&requested](QNetworkReply* reply) { requested << reply->url().path(); });
        QString error;
        // The refusal arrives as an exception out of await. Without one, error stays empty and the
        // comparison below fails.
        try {
            await(sessionShareJoin(*client->sync, "token", key));
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
        QCOMPARE(error, QString("Invalid session key in link"));
        QCOMPARE(requested.filter("/join"), QStringList{});
        // The watch does see a join that is sent (the stand-in has no sharing, so it fails there).
        try {
            await(sessionShareJoin(*client->sync, "token",
                                   encodeBase64(QByteArray(32, 'k'), Base64Variant::Url)));
        } catch (const std::exception&) {
        }
        disconnect(watch);
        // Exactly one join is recorded, from the 32-byte key. This shows that the empty list above
        // was not due to a watch that sees nothing.
        QCOMPARE(requested.filter("/join"), QStringList{"/v1/sessions/join"});
    }
};

QTEST_GUILESS_MAIN(SyncOperationsTest)
#include "test_sync_operations.moc"
