#include "app/client_root.h"
#include "connection/server_address.h"
#include "connection/token_storage.h"
#include "standin.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "stored_credentials.h"
#include "sync/sync.h"
#include "voice/voice_config.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tandry;
using tandry::testing::StandIn;
using tandry::testing::storeCredentials;

// The program's root against the stand-in: signed in through the stored credentials, it opens the channel
// and counts the account's sessions, and counts again when one arrives.
class TestClientRoot : public QObject {
    Q_OBJECT
    StandIn standIn;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    void withoutCredentialsTheRootIsSignedOut() {
        QTemporaryDir data;
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        QTRY_COMPARE(status.connectionStatus(), QString("signed out"));
    }

    // The screens wait for `decided`: a start-up that ends signed out, however it ends, must still decide,
    // and leave what was stored for the next start.
    void aSignedOutStartDecidesAndKeepsTheCredentials_data() {
        QTest::addColumn<QString>("secret");
        QTest::newRow("nothing stored") << QString();
        QTest::newRow("secret of 16 bytes") << QString("AAAAAAAAAAAAAAAAAAAAAA");
        QTest::newRow("secret that is not base64") << QString("not a secret!");
    }
    void aSignedOutStartDecidesAndKeepsTheCredentials() {
        QFETCH(QString, secret);
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        const AuthCredentials stored{QStringLiteral("token-of-a-broken-account"), secret};
        if (!secret.isEmpty())
            QCoro::waitFor(storeCredentials(data.path(), stored));

        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        QVERIFY(!root.decided());
        QSignalSpy changed(&root, &shell::ClientRoot::accountChanged);
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.decided(), 5000);
        QVERIFY(changed.size() > 0);
        QVERIFY(!root.signedIn());
        QCOMPARE(status.connectionStatus(), QString("signed out"));

        TokenStorage::Options options;
        options.fallbackDir = data.path();
        options.backend = TokenStorage::Backend::FileOnly;
        TokenStorage tokens(options);
        const auto kept = QCoro::waitFor(tokens.getCredentials());
        QCOMPARE(kept.has_value(), !secret.isEmpty());
        if (kept) {
            QCOMPARE(kept->token, stored.token);
            QCOMPARE(kept->secret, stored.secret);
        }
    }

    // Stored credentials the engine refuses leave it not started: "Create account" then signs the screens in
    // with the engine running for the new account, never a signed-in screen with nothing behind it.
    void anAccountMadeAfterARefusedRestoreRunsTheEngine_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("secret");
        QTest::newRow("secret of 16 bytes")
            << QString("token-of-a-broken-account") << QString("AAAAAAAAAAAAAAAAAAAAAA");
        // "e30" is "{}": a token that names no account.
        QTest::newRow("token without an account")
            << QString("header.e30.signature") << QString("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    }
    void anAccountMadeAfterARefusedRestoreRunsTheEngine() {
        QFETCH(QString, token);
        QFETCH(QString, secret);
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(storeCredentials(data.path(), AuthCredentials{token, secret}));
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.decided(), 5000);
        QVERIFY(!root.signedIn());

        root.createAccount();
        QTRY_VERIFY_WITH_TIMEOUT(!root.creatingAccount(), 10000);
        QVERIFY(root.signedIn());
        auto* sync = qobject_cast<Sync*>(root.syncObject());
        QVERIFY(sync && sync->encryption());
        QVERIFY(sync->getAuthToken() != token);
        QTRY_COMPARE_WITH_TIMEOUT(root.storage().socketStatus(), QString("connected"), 10000);
    }

    // A start-up that hangs past its watchdog shows the welcome screen; "Create account" meanwhile is refused
    // with a reason to show (the late start-up could still start the engine for the stored account), and
    // works once the start-up has ended.
    void aHungStartUpRefusesANewAccountWithAReason() {
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        QTimer gate; // the keychain's answer, held back until the gate opens
        gate.setSingleShot(true);
        root.setCredentialsReader([&gate]() -> QCoro::Task<std::optional<AuthCredentials>> {
            co_await qCoro(&gate, &QTimer::timeout);
            co_return std::nullopt;
        });
        root.setWatchdog(std::chrono::milliseconds(100));
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.decided(), 5000);
        QVERIFY(root.starting());
        QVERIFY(!root.signedIn());

        root.createAccount();
        QVERIFY(!root.creatingAccount());
        QVERIFY(!root.accountRefusal().isEmpty());
        QVERIFY(!root.signedIn());

        gate.start(0);
        QTRY_VERIFY_WITH_TIMEOUT(!root.starting(), 5000);
        QCOMPARE(root.accountRefusal(), QString());
        root.createAccount();
        QTRY_VERIFY_WITH_TIMEOUT(root.signedIn(), 10000);
        QVERIFY(qobject_cast<Sync*>(root.syncObject())->encryption());
    }

    void connectsAndCountsTheAccountsSessions() {
        QTemporaryDir data;
        const StandIn::Account account = standIn.createAccount();
        const QString base = "/control/accounts/" + account.id;
        standIn.control("POST", base + "/sessions", QJsonObject{});
        standIn.control("POST", base + "/sessions", QJsonObject{});
        ServerAddress(data.path()).setServerUrl(standIn.url());
        const AuthCredentials credentials{account.token, account.secret};
        QCoro::waitFor(storeCredentials(data.path(), credentials));

        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        QTRY_COMPARE_WITH_TIMEOUT(status.connectionStatus(), QString("connected"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(status.sessionCount(), 2, 10000);
        // No voice key was set for this start: the read-aloud service gets none.
        QCOMPARE(root.voiceKey(), QString());

        standIn.control("POST", base + "/sessions", QJsonObject{});
        QTRY_COMPARE_WITH_TIMEOUT(status.sessionCount(), 3, 10000);
        QCOMPARE(root.storage().isDataReady(), true);

        // While the user is not looking (another window has the focus), a new agent reply asks for a
        // desktop notification, with what opens its session.
        QSignalSpy notifications(&root, &shell::ClientRoot::notificationRequested);
        root.setWindowCondition(WindowCondition{true, false, false});
        const QString session =
            standIn
                .control("POST", base + "/sessions",
                         QJsonObject{{"metadata", QJsonObject{{"name", "Release notes"}}}})
                .toObject()
                .value("id")
                .toString();
        QTRY_COMPARE_WITH_TIMEOUT(status.sessionCount(), 4, 10000);
        standIn.control("POST", base + "/sessions/" + session + "/messages",
                        QJsonObject{{"records", QJsonArray{QJsonObject{{"text", "The notes are ready."}}}}});
        QTRY_COMPARE_WITH_TIMEOUT(notifications.size(), 1, 10000);
        QCOMPARE(notifications.first().at(1).toString(), QString("The notes are ready."));
        const QJsonObject opens = notifications.first().at(2).toJsonObject();
        QCOMPARE(opens.value("sessionId").toString(), session);
        QCOMPARE(opens.value("type").toString(), QString("ai-response"));
        QVERIFY(!opens.value("messageId").toString().isEmpty());
    }

    // The read-aloud key comes from the start's environment, once the signed-in start-up has run.
    // The key comes from the environment the program starts in, and is taken out of it as it is read: a
    // program started afterwards (the browser the opener starts) does not inherit it. The root reads only
    // the copy it is handed, never the environment.
    void theVoiceKeyIsTakenOutOfTheEnvironment() {
        QTemporaryDir data;
        const StandIn::Account account = standIn.createAccount();
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(storeCredentials(data.path(), AuthCredentials{account.token, account.secret}));
        qputenv("TANDRY_VOICE_KEY", " voice-key-from-settings \n");
        const QString key = voice::takeVoiceKeyFromEnvironment();
        QCOMPARE(key, QString("voice-key-from-settings"));
        QVERIFY(!qEnvironmentVariableIsSet("TANDRY_VOICE_KEY"));
        QProcess child;
        child.start("/usr/bin/env", {});
        QVERIFY(child.waitForFinished(10000));
        const QByteArray inherited = child.readAllStandardOutput();
        QVERIFY(!inherited.isEmpty());
        QVERIFY2(!inherited.contains("voice-key-from-settings"), inherited.constData());

        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.setVoiceKeySetting(key);
        qputenv("TANDRY_VOICE_KEY", "not-read-by-the-root");
        root.start();
        QTRY_COMPARE_WITH_TIMEOUT(root.voiceKey(), QString("voice-key-from-settings"), 10000);
        qunsetenv("TANDRY_VOICE_KEY");
    }

    // The store reaches the engine: a changed setting is written to the server, a user look-up fetches.
    void theStoresChangesReachTheEngine() {
        QTemporaryDir data;
        const StandIn::Account account = standIn.createAccount();
        const StandIn::Account other = standIn.createAccount();
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(storeCredentials(data.path(), AuthCredentials{account.token, account.secret}));
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.storage().isDataReady(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(root.storage().state().settingsVersion.has_value(), 10000);

        root.storage().setSetting("viewInline", true);
        QCOMPARE(root.storage().state().settings.flag("viewInline"), true);
        QCOMPARE(root.persistence().loadPendingSettings().value("viewInline"), QJsonValue(true));
        QTRY_COMPARE_WITH_TIMEOUT(root.storage().state().settingsVersion.value_or(0), 1.0, 10000);

        root.storage().assumeUsers({other.id});
        QTRY_VERIFY_WITH_TIMEOUT(root.storage().state().users.value(other.id).isObject(), 10000);
    }

    // Inside the desktop program the root keeps the Siri snapshot current: once signed in and loaded it is
    // written with the account's token and sessions, and a new session brings a new snapshot.
    void writesTheSiriSnapshot() {
        QTemporaryDir data;
        const StandIn::Account account = standIn.createAccount();
        const QString base = "/control/accounts/" + account.id;
        standIn.control("POST", base + "/sessions",
                        QJsonObject{{"metadata", QJsonObject{{"path", "/srv/api"}}}});
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(storeCredentials(data.path(), AuthCredentials{account.token, account.secret}));

        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        QStringList written;
        root.startSiriBridge([&written](const QString& json) -> std::optional<QString> {
            written.append(json);
            return std::nullopt;
        });
        root.start();
        const auto sessionsIn = [&written] {
            if (written.isEmpty())
                return -1;
            return int(QJsonDocument::fromJson(written.last().toUtf8())["sessions"].toArray().size());
        };
        QTRY_COMPARE_WITH_TIMEOUT(sessionsIn(), 1, 15000);
        const QJsonObject snapshot = QJsonDocument::fromJson(written.last().toUtf8()).object();
        QCOMPARE(snapshot["token"].toString(), account.token);
        QCOMPARE(snapshot["serverUrl"].toString(), standIn.url());
        QCOMPARE(snapshot["contentKey"].toString().size(), 44);
        const QJsonObject entry = snapshot["sessions"][0].toObject();
        QCOMPARE(entry["folder"].toString(), QString("api"));
        QVERIFY(entry["key"].isString() || entry["key"].isNull());

        standIn.control("POST", base + "/sessions",
                        QJsonObject{{"metadata", QJsonObject{{"path", "/srv/web"}}}});
        QTRY_COMPARE_WITH_TIMEOUT(sessionsIn(), 2, 15000);
    }
};

QTEST_GUILESS_MAIN(TestClientRoot)
#include "test_client_root.moc"
