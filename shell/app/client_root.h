#pragma once

#include "app/root_status.h"
#include "connection/token_storage.h"
#include "frame/analytics.h"
#include "frame/changelog.h"
#include "frame/navigator.h"
#include "frame/startup_sequencer.h"
#include "native/client_paths.h"
#include "sync/app_presence.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tandry {
class AccountDoor;
class Keychain;
class ApiSocket;
class KeyValueFolder;
class KeyValueStore;
class Log;
class LogFeed;
class Persistence;
class RoomsClient;
class ServerAddress;
class SiriBridge;
class Storage;
class Sync;
namespace voice {
class VoiceRuntime;
}
} // namespace tandry

namespace tandry::shell {

// The client behind the window until the screens arrive: the page-wide objects (log, local documents, store,
// realtime channel, sync engine), started from the stored credentials and server address; the root shows the
// channel's status and how many sessions the store holds.
class ClientRoot : public QObject {
    Q_OBJECT
    // What the screens are handed as `client`: the page-wide objects and the account state.
    Q_PROPERTY(QObject* sync READ syncObject CONSTANT)
    Q_PROPERTY(QObject* storage READ storageObject CONSTANT)
    Q_PROPERTY(QObject* apiSocket READ apiSocketObject CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigatorObject CONSTANT)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY accountChanged)
    Q_PROPERTY(bool starting READ starting NOTIFY accountChanged)
    Q_PROPERTY(bool decided READ decided NOTIFY accountChanged)
    Q_PROPERTY(bool creatingAccount READ creatingAccount NOTIFY accountChanged)
    Q_PROPERTY(QString accountRefusal READ accountRefusal NOTIFY accountChanged)
    Q_PROPERTY(QString customServer READ customServer CONSTANT)
    Q_PROPERTY(QObject* changelog READ changelogObject CONSTANT)
    Q_PROPERTY(QObject* analytics READ analyticsObject CONSTANT)
    Q_PROPERTY(QObject* rooms READ roomsObject CONSTANT)
    Q_PROPERTY(QObject* agents READ agentsObject CONSTANT)
    Q_PROPERTY(QObject* voice READ voiceObject CONSTANT)
    Q_PROPERTY(QObject* account READ accountObject CONSTANT)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY accountChanged)
    // The in-memory log as a list model (the log viewer), and the server address in use.
    Q_PROPERTY(QObject* log READ logObject CONSTANT)
    Q_PROPERTY(QString serverUrl READ serverUrl CONSTANT)
public:
    // `backend` chooses where the credentials are read from (tests keep them in a file of their own). The
    // instance gives the documents' folder and the keychain entry; a bare folder is the user's own instance's
    // entry.
    // `keychain`: where secrets are kept instead of the system keychain (tests).
    ClientRoot(ClientInstance instance, RootStatus* status,
               TokenStorage::Backend backend = TokenStorage::Backend::Auto, Keychain* keychain = nullptr,
               QObject* parent = nullptr);
    ClientRoot(QString dataDir, RootStatus* status,
               TokenStorage::Backend backend = TokenStorage::Backend::Auto, Keychain* keychain = nullptr,
               QObject* parent = nullptr);
    ~ClientRoot() override;

    // Starts once the window exists; signed out when nothing usable is stored.
    QCoro::Task<> start();
    // Where the start-up reads the stored credentials (the token storage by default), and how long the
    // screens wait for it (10 s by default); set before start().
    using CredentialsReader = std::function<QCoro::Task<std::optional<AuthCredentials>>()>;
    void setCredentialsReader(CredentialsReader read) { m_readCredentials = std::move(read); }
    void setWatchdog(std::chrono::milliseconds watchdog) { m_watchdog = watchdog; }

    Storage& storage() { return *m_storage; }
    // The read-aloud service's key as the program was started with it (TANDRY_VOICE_KEY, taken out of the
    // environment once at the program's start; empty by default). Set before start(), which hands it on.
    void setVoiceKeySetting(QString key) { m_voiceKeySetting = std::move(key); }
    // The read-aloud service's key, given by the start-up once it has run. No key is built into the program,
    // and it is never logged or handed to the screens.
    const QString& voiceKey() const { return m_voiceKey; }
    frame::Navigator& navigator() { return m_navigator; }
    QObject* syncObject() const;
    QObject* storageObject() const;
    QObject* voiceObject() const;
    QObject* apiSocketObject() const;
    QObject* navigatorObject() { return &m_navigator; }
    QObject* changelogObject() { return m_changelog.get(); }
    QObject* analyticsObject() { return m_analytics.get(); }
    QObject* roomsObject() const;
    QObject* agentsObject() const;
    // Signed in once the start-up found usable credentials (also after its watchdog) or an account was made.
    bool signedIn() const { return m_signedIn; }
    bool starting() const { return m_startup && m_startup->running(); }
    // The start-up has shown what the screens show (its steps ended, one failed, or the watchdog fired);
    // until then they show nothing, so that a signed-in start never builds the welcome screen.
    bool decided() const { return m_signedIn || (m_startup && m_startup->decided()); }
    bool creatingAccount() const { return m_creatingAccount; }
    // Why the last "Create account" was refused (the start-up still runs), or empty.
    QString accountRefusal() const { return m_accountRefusal; }
    // "host" or "host:port" while a server other than the default is in use; empty otherwise.
    QString customServer() const;
    QObject* logObject() const;
    QString serverUrl() const;

    // Creates a new account on the server (a fresh 32-byte secret), stores it and starts the sync engine.
    // Refused, with a reason for the screen, while the start-up still runs (also after its watchdog): its
    // late end could start the engine for the stored account. Ignored while another creation runs; failures
    // leave the welcome screen as it is. Signed in only with the engine running for the new account.
    Q_INVOKABLE void createAccount();
    // Takes a text from the one-shot store: the text, or null when it is not there (any more).
    Q_INVOKABLE QVariant retrieveTempText(const QString& id);

    // Signing out, as a page reload does it: asks whoever holds this root (the program) to take the screens
    // down, run signOutNow() and build a fresh root. Ignored while a sign-out already runs.
    Q_INVOKABLE void signOut();
    // Builds the screens and the root anew, signed in as before (a new interface language takes effect).
    Q_INVOKABLE void reload();
    // What a sign-out now would delete before it reached the server (messages not sent, edits not saved), as
    // a sentence for the confirmation; empty when nothing would be lost.
    Q_INVOKABLE QString signOutWarning() const;
    // Stores a new server address (blank: the default) and reloads the root; signed in, this signs out first,
    // so that this account's token is never sent to another server. The address in use again changes nothing.
    Q_INVOKABLE void changeServer(const QString& url);
    // Stops every service, wipes the keys in memory, removes the stored credentials first (a sign-out cut
    // short leaves the device signed out, never signed in with its documents gone), then everything else the
    // account left on this device: the local documents and their copies set aside, the gateway token, the
    // attachment copies and the program's caches of the account's data; rewrites the Siri snapshot without
    // token or keys and tracks the logout. The root is spent afterwards: only its destruction follows. Call
    // with no screen left that reads it.
    QCoro::Task<> signOutNow();
    bool signingOut() const { return m_signingOut; }
    QObject* accountObject() const;
    const Persistence& persistence() const { return *m_persistence; }
    // The window's condition, which decides re-fetches and notifications (see AppPresence).
    void setWindowCondition(const WindowCondition& window);

    // Keeps the Siri extension's snapshot current through `write` (the shell's snapshot command): only the
    // desktop program itself starts it. Returns the error text of a failed write, or none.
    using SiriWriter = std::function<std::optional<QString>(const QString& json)>;
    void startSiriBridge(SiriWriter write);

signals:
    // A new agent reply while the user is not looking; `data` ({sessionId, messageId, type}) says what a
    // click on the notification opens.
    void notificationRequested(const QString& title, const QString& body, const QJsonObject& data);
    void accountChanged();
    // The root must be rebuilt (a page reload); `signOut`: run signOutNow() between the two.
    void reloadRequested(bool signOut);

private:
    // The one place where the running services end before a sign-out wipes anything; each service added to
    // the root adds its stop here.
    void stopServices();
    void makeAccountDoor();
    void rewriteSiriSnapshotSignedOut();
    QCoro::Task<> removeWhatTheAccountLeft();
    // Where an earlier version kept the messages not yet sent, in one document.
    QString outboxFormerDocument() const;
    QCoro::Task<> signInWith(AuthCredentials credentials);
    QCoro::Task<> runCreateAccount();
    void followStartup();

    QString m_dataDir;
    QString m_keychainService;
    Keychain* m_keychain = nullptr;
    bool m_secretsInFiles = false;
    RootStatus* m_status;
    QNetworkAccessManager m_network;
    std::unique_ptr<Log> m_log;
    std::unique_ptr<LogFeed> m_logFeed;
    std::unique_ptr<TokenStorage> m_tokens;
    std::unique_ptr<ServerAddress> m_server;
    std::unique_ptr<KeyValueStore> m_keyValues;
    std::unique_ptr<Persistence> m_persistence;
    std::unique_ptr<KeyValueFolder> m_outbox;
    std::unique_ptr<KeyValueStore> m_taskOutbox;
    std::unique_ptr<Storage> m_storage;
    std::unique_ptr<ApiSocket> m_socket;
    std::unique_ptr<Sync> m_sync;
    std::unique_ptr<RoomsClient> m_rooms;
    std::unique_ptr<QObject> m_agents;
    std::unique_ptr<voice::VoiceRuntime> m_voice;
    frame::Navigator m_navigator;
    std::unique_ptr<frame::Changelog> m_changelog;
    std::unique_ptr<frame::Analytics> m_analytics;
    QString m_voiceKeySetting;
    QString m_voiceKey;
    std::unique_ptr<frame::StartupSequencer> m_startup;
    CredentialsReader m_readCredentials;
    std::chrono::milliseconds m_watchdog = std::chrono::seconds(10);
    bool m_signedIn = false;
    bool m_creatingAccount = false;
    QString m_accountRefusal;
    std::unique_ptr<SiriBridge> m_siriBridge;
    SiriWriter m_siriWriter;
    std::unique_ptr<AccountDoor> m_account;
    bool m_signingOut = false;
    std::optional<bool> m_windowShown;
};

} // namespace tandry::shell
