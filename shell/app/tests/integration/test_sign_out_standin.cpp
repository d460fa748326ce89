#include "account/account_door.h"
#include "account/secret_key_restore.h"
#include "agents/agents_client.h"
#include "app/app_page.h"
#include "app/client_root.h"
#include "cards/attachment_files.h"
#include "cards/card_models.h"
#include "connection/auth.h"
#include "connection/keychain.h"
#include "connection/server_address.h"
#include "connection/token_storage.h"
#include "context/application_context.h"
#include "encryption/backup_key.h"
#include "rooms/models/link_preview.h"
#include "rooms/rooms_client.h"
#include "standin.h"
#include "store/key_value_store.h"
#include "store/storage.h"
#include "store/typed_drafts.h"
#include "sync/sync.h"
#include "tasks/hand_off.h"
#include "tasks/task_list.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using tandry::testing::StandIn;

namespace {

// A keychain service in memory: its entries by service and key. While `holdRemovals` is set, a removal
// waits until `release()`.
class MemoryKeychain final : public QObject, public Keychain {
    Q_OBJECT
public:
    QCoro::Task<Answer> read(QString service, QString key) override {
        const auto it = entries.constFind({service, key});
        if (it == entries.constEnd())
            co_return Answer{Outcome::EntryNotFound, {}};
        co_return Answer{Outcome::Ok, *it};
    }
    QCoro::Task<Answer> write(QString service, QString key, QByteArray value) override {
        entries.insert({service, key}, value);
        co_return Answer{Outcome::Ok, {}};
    }
    QCoro::Task<Answer> remove(QString service, QString key) override {
        if (holdRemovals) {
            heldRemovals.append(key);
            co_await qCoro(this, &MemoryKeychain::released);
        }
        const bool found = entries.remove({service, key}) > 0;
        co_return Answer{found ? Outcome::Ok : Outcome::EntryNotFound, {}};
    }
    void release() {
        holdRemovals = false;
        emit released();
    }
    QStringList keys() const {
        QStringList names;
        for (const auto& [service, key] : entries.keys())
            names << service + "/" + key;
        return names;
    }

    QMap<QPair<QString, QString>, QByteArray> entries;
    bool holdRemovals = false;
    QStringList heldRemovals;

signals:
    void released();
};

} // namespace

// Signing out and changing the server with the real root against the stand-in: what stays on disk, what the
// next start finds, and that a call still in flight touches nothing once the root has signed out.
class TestSignOutStandIn : public QObject {
    Q_OBJECT
    StandIn standIn;

    // A root signed in to a new account of the stand-in, its channel up.
    static void signIn(shell::ClientRoot& root) {
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.decided() && !root.starting(), 10000);
        root.createAccount();
        QTRY_VERIFY_WITH_TIMEOUT(!root.creatingAccount(), 10000);
        QVERIFY(root.signedIn());
        QTRY_COMPARE_WITH_TIMEOUT(root.storage().socketStatus(), QString("connected"), 10000);
    }

    static AuthCredentials credentialsOf(shell::ClientRoot& root) {
        return *qobject_cast<Sync*>(root.syncObject())->credentials();
    }

    // Every file under `dir` that holds any of the texts.
    static QStringList filesHolding(const QString& dir, const QStringList& texts) {
        QStringList found;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            for (const QString& text : texts)
                if (!text.isEmpty() && bytes.contains(text.toUtf8()))
                    found << it.filePath() + " holds " + text.left(6) + "...";
        }
        return found;
    }

    static bool signedOutAtStart(const QString& dir) {
        shell::RootStatus status;
        shell::ClientRoot root(dir, &status, TokenStorage::Backend::FileOnly);
        root.start();
        if (!QTest::qWaitFor([&] { return root.decided() && !root.starting(); }, 10000))
            return false;
        return !root.signedIn();
    }

    // Every file under `dir`, by its path below it.
    static QStringList filesUnder(const QString& dir) {
        QStringList found;
        QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(dir).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    static QByteArray contentsOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
        QStandardPaths::setTestModeEnabled(true); // the shared cache folder is the tests' own
    }

    // After a sign-out, what is left of the account on this machine: the files under the instance's folder
    // and the keychain entries, listed. Only the device's own documents stay (the server chosen, and the
    // emptied stores), whether the secrets were in the keychain or in files; and the copies, set-aside
    // documents and caches the account filled are gone.
    void signingOutLeavesNothingOfTheAccount_data() {
        QTest::addColumn<bool>("keychain");
        QTest::newRow("secrets in the keychain") << true;
        QTest::newRow("secrets in files") << false;
    }
    void signingOutLeavesNothingOfTheAccount() {
        QFETCH(bool, keychain);
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        // Documents that do not read are set aside when the root opens them.
        const QStringList documents{"default.json", "message-outbox.json", "task-outbox.json"};
        for (const QString& name : documents) {
            QFile bad(data.path() + "/" + name);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("{ not json");
        }
        QDir(sharedAttachmentFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(sharedAttachmentFolder()));
        QFile oldCopy(sharedAttachmentFolder() + "/old-copy.txt");
        QVERIFY(oldCopy.open(QIODevice::WriteOnly) && oldCopy.write("decrypted before") > 0);
        oldCopy.close();
        MemoryKeychain keys;
        QString attachment, handOff;
        const QString previewed = "https://example.com/preview/sign-out";
        {
            shell::RootStatus status;
            shell::ClientRoot root(data.path(), &status,
                                   keychain ? TokenStorage::Backend::Auto : TokenStorage::Backend::FileOnly,
                                   &keys);
            signIn(root);
            auto* agents = qobject_cast<agents::AgentsClient*>(root.agentsObject());
            agents->setGatewayToken("gateway-token");
            agents->trustGateway("ws://127.0.0.1:18789");
            QTRY_VERIFY(keychain ? keys.keys().contains("Tandry/openclaw_gateway_token")
                                 : QFile::exists(data.path() + "/secret-openclaw_gateway_token"));
            CardFiles files;
            attachment = QUrl(files.writeAttachment("text/plain", QByteArray("what was sent").toBase64()))
                             .toLocalFile();
            QVERIFY(attachment.startsWith(data.path() + "/"));
            rooms::LinkPreview preview;
            preview.setRooms(qobject_cast<RoomsClient*>(root.roomsObject()));
            preview.setUrl(previewed);
            QTRY_VERIFY_WITH_TIMEOUT(preview.answered(), 10000);
            handOff = storeTempData(QJsonObject{{"prompt", "a task of the account"}});
            for (const QString& name : documents)
                QVERIFY(filesUnder(data.path()).contains(name + ".unreadable"));

            QCoro::waitFor(root.signOutNow());
        }
        QCOMPARE(keys.keys(), QStringList());
        QCOMPARE(filesUnder(data.path()),
                 (QStringList{"default.json", "server-config.json", "task-outbox.json"}));
        for (const char* emptied : {"/default.json", "/task-outbox.json"})
            QCOMPARE(QJsonDocument::fromJson(contentsOf(data.path() + emptied)).object(), QJsonObject());
        QVERIFY(!QFileInfo::exists(data.path() + "/message-outbox")); // the unsent messages' folder
        QVERIFY(!QFile::exists(attachment));
        QVERIFY(!QDir(sharedAttachmentFolder()).exists());
        QCOMPARE(getTempData(handOff), std::nullopt);
        // The preview is asked of the server again, not answered from what the account saw.
        shell::RootStatus status;
        shell::ClientRoot signedOut(data.path(), &status, TokenStorage::Backend::FileOnly, &keys);
        rooms::LinkPreview preview;
        preview.setRooms(qobject_cast<RoomsClient*>(signedOut.roomsObject()));
        preview.setUrl(previewed);
        QVERIFY(!preview.answered());
    }

    // The credentials go before anything else: while their removal is still under way (a sign-out that a
    // crash would cut short here), the account's documents are all still there.
    void theCredentialsGoFirst() {
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        MemoryKeychain keys;
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::Auto, &keys);
        signIn(root);
        root.storage().setLocalSetting("devModeEnabled", true);
        auto* sync = qobject_cast<Sync*>(root.syncObject());
        keepTypedDraft(sync->anonID(), "task:t1", QJsonObject{{"title", "typed, not saved"}});
        QTRY_VERIFY(contentsOf(data.path() + "/default.json").contains("typed, not saved"));
        const QByteArray documents = contentsOf(data.path() + "/default.json");

        keys.holdRemovals = true;
        bool done = false;
        [](shell::ClientRoot& root, bool& done) -> QCoro::Task<> {
            co_await root.signOutNow();
            done = true;
        }(root, done);
        QTRY_COMPARE(keys.heldRemovals, QStringList{"auth_credentials"});
        QTest::qWait(50);
        QCOMPARE(contentsOf(data.path() + "/default.json"), documents);
        QVERIFY(keys.keys().contains("Tandry/auth_credentials"));
        keys.release();
        QTRY_VERIFY(done);
        QVERIFY(!keys.keys().contains("Tandry/auth_credentials"));
        QVERIFY(!contentsOf(data.path() + "/default.json").contains("typed, not saved"));
    }

    // Signed out, no file under the documents' folder keeps the token or the secret in any form, the Siri
    // snapshot is rewritten without them, and the next start is signed out.
    void signingOutLeavesNoSecretAndStaysSignedOut() {
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QStringList secrets;
        QString snapshot;
        {
            shell::RootStatus status;
            shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
            root.startSiriBridge([&](const QString& json) -> std::optional<QString> {
                snapshot = json;
                return std::nullopt;
            });
            signIn(root);
            const AuthCredentials credentials = credentialsOf(root);
            secrets << credentials.token << credentials.secret
                    << formatSecretKeyForBackup(credentials.secret).text.value_or(QString());
            root.storage().setLocalSetting("devModeEnabled", true); // a local document with something in it
            QTRY_VERIFY_WITH_TIMEOUT(snapshot.contains(credentials.token), 10000);
            QVERIFY(!filesHolding(data.path(), secrets).isEmpty()); // the credentials' file, before

            QSignalSpy reload(&root, &shell::ClientRoot::reloadRequested);
            root.signOut();
            QCOMPARE(reload.size(), 1);
            QVERIFY(reload.first().first().toBool());
            QCoro::waitFor(root.signOutNow());
            QVERIFY(!root.signedIn());
        }
        QCOMPARE(filesHolding(data.path(), secrets), QStringList());
        const QJsonObject written = QJsonDocument::fromJson(snapshot.toUtf8()).object();
        QVERIFY(!snapshot.isEmpty());
        for (const QString& secret : secrets)
            QVERIFY2(!snapshot.contains(secret), qPrintable(snapshot));
        QCOMPARE(written.value("sessions").toArray().size(), 0);
        QCOMPARE(written.value("serverUrl").toString(), standIn.url());
        QVERIFY(signedOutAtStart(data.path()));
        QCOMPARE(ServerAddress(data.path()).getServerUrl(), standIn.url()); // the server stays chosen
    }

    // The engine's call in flight when the user signs out is ended with it; its late answer changes nothing.
    void aCallInFlightTouchesNothingAfterSigningOut() {
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QString accountId;
        QStringList secrets;
        {
            shell::RootStatus status;
            shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
            signIn(root);
            const AuthCredentials credentials = credentialsOf(root);
            secrets << credentials.token << credentials.secret;
            accountId = parseToken(credentials.token);
            standIn.control("PUT", "/control/accounts/" + accountId + "/rest-holds",
                            QJsonObject{{"prefixes", QJsonArray{"/v1/sessions"}}});
            auto* sync = qobject_cast<Sync*>(root.syncObject());
            sync->refreshSessions();
            QTRY_VERIFY_WITH_TIMEOUT(!standIn.control("GET", "/control/accounts/" + accountId + "/rest-holds")
                                          .toObject()
                                          .value("held")
                                          .toArray()
                                          .isEmpty(),
                                     10000);
            QCoro::waitFor(root.signOutNow());
            // Ended with the engine: the server sees the client go away.
            QTRY_VERIFY_WITH_TIMEOUT(standIn.control("GET", "/control/accounts/" + accountId + "/rest-holds")
                                         .toObject()
                                         .value("held")
                                         .toArray()
                                         .first()
                                         .toObject()
                                         .value("closedByClient")
                                         .toBool(),
                                     10000);
            standIn.control("PUT", "/control/accounts/" + accountId + "/rest-holds",
                            QJsonObject{{"prefixes", QJsonArray{}}});
            QCoreApplication::processEvents();
            QVERIFY(!root.signedIn());
            QCOMPARE(root.storage().state().sessions.size(), 0);
        }
        QCOMPARE(filesHolding(data.path(), secrets), QStringList());
        QVERIFY(signedOutAtStart(data.path()));
    }

    // Choosing another server while signed in signs out: the token is never sent there.
    void changingTheServerSignsOut() {
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QStringList secrets;
        {
            shell::RootStatus status;
            shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
            signIn(root);
            const AuthCredentials credentials = credentialsOf(root);
            secrets << credentials.token << credentials.secret;
            QSignalSpy reload(&root, &shell::ClientRoot::reloadRequested);
            root.changeServer(standIn.url() + "/");
            QCOMPARE(reload.size(), 1);
            QVERIFY(reload.first().first().toBool()); // a sign-out, not a plain reload
            QCoro::waitFor(root.signOutNow());
        }
        QCOMPARE(ServerAddress(data.path()).getServerUrl(), standIn.url() + "/");
        QCOMPARE(filesHolding(data.path(), secrets), QStringList());
        QVERIFY(signedOutAtStart(data.path()));
    }

    // An edit typed but not saved is still there when the program starts again.
    void typedEditsOutliveTheProgram() {
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QString account;
        {
            shell::RootStatus status;
            shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
            signIn(root);
            account = qobject_cast<Sync*>(root.syncObject())->anonID();
            keepTypedDraft(account, "task:t1", QJsonObject{{"title", "typed before the restart"}});
        }
        setTypedDraftStore(nullptr); // nothing left in memory: only what was written can come back
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        QCOMPARE(typedDraft(account, "task:t1").value_or(QJsonObject()).value("title").toString(),
                 QString("typed before the restart"));
    }

    // Saving the address in use again is no change: the account stays signed in and nothing reloads.
    void savingTheSameServerKeepsTheAccount() {
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        signIn(root);
        QSignalSpy reload(&root, &shell::ClientRoot::reloadRequested);
        root.changeServer(standIn.url());
        root.changeServer("  " + standIn.url() + "  ");
        QCOMPARE(reload.size(), 0);
        QVERIFY(root.signedIn());
        QVERIFY(!root.signingOut());
        QCOMPARE(ServerAddress(data.path()).getServerUrl(), standIn.url());
    }

    // Before signing out the screens ask for a confirmation that says what would be lost: messages still
    // waiting for the channel and edits typed but not saved. A sign-out then deletes both with the rest.
    void theSignOutWarningNamesWhatWouldBeLost() {
        // An account of the stand-in's own, with a session on its companion.
        const StandIn::Account standInAccount = standIn.createAccount();
        const QString accountPath = "/control/accounts/" + standInAccount.id;
        const QString sid = standIn.control("POST", accountPath + "/sessions", QJsonObject{})
                                .toObject()
                                .value("id")
                                .toString();
        QVERIFY2(!sid.isEmpty(), "the stand-in made no session");
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.decided() && !root.starting(), 10000);
        auto* door = qobject_cast<AccountDoor*>(root.accountObject());
        QCoro::waitFor(door->signIn(standInAccount.token, standInAccount.secret));
        QVERIFY(root.signedIn());
        QCOMPARE(root.signOutWarning(), QString());
        auto* sync = qobject_cast<Sync*>(root.syncObject());
        QTRY_VERIFY_WITH_TIMEOUT(root.storage().session(sid) != nullptr, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(root.storage().socketStatus(), QString("connected"), 10000);
        standIn.control("POST", accountPath + "/refuse-handshakes", QJsonObject{{"count", 1000}});
        standIn.control("POST", accountPath + "/drop", QJsonObject{{"mode", "transport"}});
        QTRY_COMPARE_WITH_TIMEOUT(root.storage().socketStatus(), QString("error"), 10000);
        QCoro::waitFor(sync->sendMessage(sid, "written while the channel was refused"));
        keepTypedDraft(sync->anonID(), "artifact:new", QJsonObject{{"title", "half typed"}});
        const QString head = "It also deletes what this device has not handed to the server yet:";
        QCOMPARE(root.signOutWarning(),
                 head + "\n• 1 message not sent yet\n• 1 unsaved edit of tasks or artifacts");
        // A reply typed into the session's box and not sent counts too, and so do Rooms records that never
        // reached the server.
        root.storage().updateSessionDraft(sid, "a reply typed and never sent");
        auto* rooms = qobject_cast<RoomsClient*>(root.roomsObject());
        QVERIFY(rooms);
        rooms->storage().saveSelfProfile("Never synced", {});
        QCOMPARE(root.signOutWarning(),
                 head + "\n• 1 message not sent yet\n• 1 unsaved edit of tasks or artifacts\n• 1 draft typed "
                        "into sessions and not sent\n• Rooms data never synced to the server (channels, "
                        "agents, conversations)");
        // And so does a task change the server has not taken yet.
        QTRY_VERIFY_WITH_TIMEOUT(root.storage().state().todosLoaded, 10000);
        standIn.control("PUT", accountPath + "/rest-holds",
                        QJsonObject{{"prefixes", QJsonArray{"/v1/kv/bulk"}}});
        tasks::TaskList(*sync).addTodo(tasks::NewTodo::titled("Pay the rent"));
        QCOMPARE(root.signOutWarning(),
                 head +
                     "\n• 1 message not sent yet\n• 2 unsaved edits of tasks or artifacts\n• 1 draft typed "
                     "into sessions and not sent\n• Rooms data never synced to the server (channels, "
                     "agents, conversations)");
        const QString account = sync->anonID();
        QCoro::waitFor(root.signOutNow());
        QVERIFY(!typedDraft(account, "artifact:new"));
        QCOMPARE(filesHolding(data.path(), {"half typed", "never sent"}), QStringList());
        QCOMPARE(KeyValueStore(data.path(), QStringLiteral("task-outbox")).keys(), QStringList());
        standIn.control("PUT", accountPath + "/rest-holds", QJsonObject{{"prefixes", QJsonArray()}});
        standIn.control("POST", accountPath + "/refuse-handshakes", QJsonObject{{"count", 0}});
    }

    // The page as the program holds it: "Sign Out" takes its window down, wipes, and the next page starts
    // with a window of its own, in the same place, signed out, with the read-aloud key the program was
    // started with (read from the environment once, before the first page).
    void aSignOutReloadsThePage() {
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        const auto context = shell::buildApplicationContext();
        const shell::ClientInstance instance{QStringLiteral("doortest"), data.path(),
                                             QStringLiteral("Tandry-door-test")};
        shell::RootStatus status;
        const QString voiceKey = QStringLiteral("voice-key-of-the-program");
        auto page = std::make_unique<shell::AppPage>(*context, instance, status, voiceKey);
        page->client().setCredentialsReader(
            []() -> QCoro::Task<std::optional<AuthCredentials>> { co_return std::nullopt; });
        QVERIFY(page->createWindow(QRect(40, 50, 900, 700)));
        signIn(page->client());
        const AuthCredentials credentials = credentialsOf(page->client());
        const std::optional<QRect> geometry = page->windowGeometry();
        QVERIFY(geometry);
        QSignalSpy reload(page.get(), &shell::AppPage::reloadRequested);
        QMetaObject::invokeMethod(&page->client(), "signOut");
        QTRY_COMPARE(reload.size(), 1); // queued: the screen's call returns first
        QVERIFY(reload.first().first().toBool());
        QCoro::waitFor(page->end(true));
        page.reset();
        QCOMPARE(filesHolding(data.path(), {credentials.token, credentials.secret}), QStringList());

        page = std::make_unique<shell::AppPage>(*context, instance, status, voiceKey);
        QVERIFY(page->createWindow(geometry));
        QCOMPARE(page->windowGeometry()->size(), geometry->size());
        page->client().start();
        QTRY_VERIFY_WITH_TIMEOUT(page->client().decided(), 10000);
        QVERIFY(!page->client().signedIn());
        QTRY_COMPARE_WITH_TIMEOUT(page->client().voiceKey(), voiceKey, 10000);
    }

    // A device restored with the secret key through the root's door is signed in without a restart, to the
    // same account.
    void restoringWithTheSecretKeySignsTheRootIn() {
        const StandIn::Account account = standIn.createAccount();
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.decided() && !root.starting(), 10000);
        QVERIFY(!root.signedIn());
        SecretKeyRestore restore;
        restore.setDoor(root.accountObject());
        QSignalSpy signedIn(&restore, &SecretKeyRestore::signedIn);
        restore.restore(formatSecretKeyForBackup(account.secret).text->toLower());
        QTRY_COMPARE_WITH_TIMEOUT(signedIn.size(), 1, 10000);
        QVERIFY(root.signedIn());
        QCOMPARE(parseToken(*qobject_cast<Sync*>(root.syncObject())->getAuthToken()), account.id);
        QTRY_COMPARE_WITH_TIMEOUT(root.storage().socketStatus(), QString("connected"), 10000);
    }
};

QTEST_MAIN(TestSignOutStandIn)
#include "test_sign_out_standin.moc"
