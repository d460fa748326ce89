#pragma once

#include "connection/auth_credentials.h"
#include "connection/life_guard.h"
#include "connection/scheduler.h"
#include "encryption/normalized_message.h"
#include "store/session.h"
#include "store/settings.h"
#include "sync/activity_accumulator.h"
#include "sync/app_presence.h"
#include "sync/git_status_sync.h"
#include "sync/invalidate_sync.h"
#include "sync/message_sender.h"
#include "sync/outgoing_message.h"
#include "sync/scheduler_ref.h"
#include "sync/voice_events.h"
#include "sync/waiters.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tandry {

class ApiSocket;
class ArtifactEncryption;
class ArtifactSync;
class Encryption;
class KeyValueFolder;
class KeyValueStore;
class Log;
class OpenSessionRefresher;
class Persistence;
class ResourceFetchers;
class SettingsWriter;
class TaskSync;
class TaskWriter;
class UpdateApplier;
class RestClient;
class Storage;
struct HttpResponse;

// What the user writes into an artifact.
struct ArtifactContent {
    std::optional<QString> title;                            // nullopt: untitled
    std::optional<QString> body;                             // nullopt: no content
    QJsonValue sessions = QJsonValue(QJsonValue::Undefined); // kept as given; undefined: none
    std::optional<bool> draft;                               // true keeps it out of the list
    // The artifact as the writer opened it (title, sessions, draft, body and versions): an update sends
    // what differs from it, each part with its version, so that a part another device saved since is
    // refused rather than overwritten. Without it, the stored artifact.
    std::optional<QJsonObject> base;
};

// The one object that keeps the store in step with the server: it owns the credentials and the encryption
// root, runs one refresh runner per resource and per opened session, applies realtime updates in arrival
// order and sends the user's messages. It is the facade over parts with one job each: ResourceFetchers (each
// runner's read), SettingsWriter, MessageSender, UpdateApplier (the realtime queue), OpenSessionRefresher,
// ArtifactSync, TaskSync and TaskWriter; the start, the runners and the application-state triggers stay here.
class Sync : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        Storage* storage = nullptr;
        ApiSocket* socket = nullptr;
        Persistence* persistence = nullptr;
        Log* log = nullptr;
        Scheduler* scheduler = nullptr;           // default: real timers
        std::function<double()> random;           // retry waits; default: the system's generator
        std::function<qint64()> now;              // ms since the epoch; default: the system clock
        std::function<QString()> makeLocalId;     // default: a random lower-case UUID
        QString serverUrl;                        // the endpoint the channel opens
        QNetworkAccessManager* network = nullptr; // REST calls; default: one of its own
        KeyValueFolder* outbox = nullptr;         // messages not yet seen on the server; null: memory only
        KeyValueStore* taskOutbox = nullptr;      // task changes not yet on the server; null: memory only
    };

    explicit Sync(Dependencies dependencies, QObject* parent = nullptr);
    ~Sync() override;

    // Start after a login: resolves once settings and profile are loaded. Start at client start-up: resolves
    // once the runners are started. Only the first call of either does anything; a secret that is not 32
    // bytes fails with "Invalid secret key length: N, expected 32".
    QCoro::Task<> create(AuthCredentials credentials);
    QCoro::Task<> restore(AuthCredentials credentials);

    bool isStarted() const { return m_started; }
    std::optional<QString> getAuthToken() const;
    const std::optional<AuthCredentials>& credentials() const { return m_credentials; }
    Encryption* encryption() const { return m_encryption.get(); }
    QString anonID() const;
    const QString& serverID() const { return m_serverID; }
    Storage& storage() const { return *m_deps.storage; }
    ApiSocket& socket() const { return *m_deps.socket; }
    GitStatusSync& gitStatusSync() { return *m_gitStatus; }
    Scheduler& scheduler() const { return *m_scheduler; }
    // For coroutines that work on this engine and may outlive it (see LifeGuard).
    LifeGuard::Token lifetime() const { return m_life.token(); }
    // The scope of the engine's REST calls (see HttpRequest::scope): its end aborts them.
    QObject* callScope() const { return m_calls.get(); }
    // The REST road of calls a caller waits for (failures retried inside), for the account's own documents.
    const RestClient& restClient() const { return *m_rest; }

    // Resolves once the message has been handed to the channel (which keeps it while disconnected).
    QCoro::Task<> sendMessage(QString sessionId, QString text, QString displayText = {},
                              QList<OutgoingAttachment> images = {}, QList<OutgoingAttachment> files = {});
    // How far a message written on this device has gone (None once the server's copy has been seen).
    Delivery delivery(const QString& localId) const;
    // The local id of a waiting message of the session, from its id in the session's list.
    QString localIdOfMessage(const QString& sessionId, const QString& messageId) const;
    // True from the local echo until the server's copy of the message has been seen.
    bool isPendingDelivery(const QString& localId) const;
    // True when the channel would not take the message (over the server's limit); it is kept, and tried
    // again on request.
    bool isFailedDelivery(const QString& localId) const;
    // False while a message written on this device could not be kept on it (it would not survive a restart
    // before it reaches the server); true otherwise.
    bool isKeptOnDevice(const QString& localId) const;
    // Sends a message that waits now, or has the channel try to connect at once when it is down; first tries
    // again to keep it on this device when that failed.
    void resendMessage(const QString& localId);
    // The session on screen, re-fetched every 5 s while its agent thinks, else every 30 s, while active.
    void setOpenSession(const QString& sessionId);

    void resyncSessionMessages(const QString& sessionId);
    // Reads the session's messages again and resolves once that read is done.
    QCoro::Task<> rereadSessionMessages(QString sessionId);
    void onSessionVisible(const QString& sessionId);
    void applySettings(const QJsonObject& delta);
    QJsonObject pendingSettings() const;
    QCoro::Task<> refreshProfile();
    QCoro::Task<> refreshSessions();
    QCoro::Task<> refreshMachines();
    void removeSessionLocally(const QString& sessionId);
    QCoro::Task<> assumeUsers(QStringList userIds);

    // Artifacts, each sealed under its own data key. The list merges headers (no bodies) into the store; a
    // record whose key does not open is left out, one whose header does not open is kept untitled.
    QCoro::Task<> fetchArtifactsList();
    // The artifact with its body, or nullopt when it cannot be read; the store is not changed.
    QCoro::Task<std::optional<QJsonObject>> fetchArtifactWithBody(QString id);
    // Returns the new artifact's id; fails with "Not authenticated" or the server's refusal.
    QCoro::Task<QString> createArtifact(ArtifactContent content);
    // Sends only the parts that changed, each with the version it is based on. Fails with "Not
    // authenticated", "Artifact not found" or, when someone else wrote first, "Artifact was modified by
    // another client. Please refresh and try again." (the stored artifact then stays as it was).
    QCoro::Task<> updateArtifact(QString id, ArtifactContent content);

    // "active", "background" or "inactive", as the application reports its state.
    void setAppState(const QString& state);
    QString appState() const { return m_appState; }
    // Whether the user is looking at the client; when not, a new agent reply posts a notification even
    // while the application is active.
    void setLooking(bool looking) { m_looking = looking; }
    bool isLooking() const { return m_looking; }
    void setPresence(const AppPresence& presence);

    void handleUpdate(const QJsonValue& payload);
    void handleEphemeralUpdate(const QJsonValue& payload);
    // Resolves once every update received so far has been applied.
    QCoro::Task<> awaitUpdates();
    // Resolves once the session's messages runner is idle (at once when it has none).
    QCoro::Task<> awaitMessages(QString sessionId);
    // Resolves once no runner, update or git pass is working (for an orderly tear-down).
    QCoro::Task<> awaitIdle();

    void applyMessages(const QString& sessionId, const std::vector<NormalizedMessage>& messages);
    void applySessions(const std::vector<Session>& sessions);
    // Who hears of new messages, permission requests and finished turns for the voice assistant.
    void setVoiceEvents(VoiceEvents events) { m_voiceEvents = std::move(events); }
    const VoiceEvents& voiceEvents() const { return m_voiceEvents; }
    // Tells a running conversation of the session's first pending permission request, if it has one.
    void announcePermissionRequest(const QString& sessionId);

    InvalidateSync& sessionsSync() { return *m_sessionsSync; }
    InvalidateSync& machinesSync() { return *m_machinesSync; }
    InvalidateSync& settingsSync() { return *m_settingsSync; }
    InvalidateSync& profileSync() { return *m_profileSync; }
    InvalidateSync& friendsSync() { return *m_friendsSync; }
    InvalidateSync& feedSync() { return *m_feedSync; }
    InvalidateSync& artifactsSync() { return *m_artifactsSync; }
    InvalidateSync& todosSync() { return *m_todosSync; }
    ResourceFetchers& fetchers() { return *m_fetchers; }

    // Loads the whole task list into the store; a load that fails applies the empty list. Changes kept on
    // this device (see taskWriter) are shown on top of whatever list the server gives.
    QCoro::Task<> initializeTodoSync();
    // The task list's outbox: every change goes through it, kept until the server holds it.
    TaskWriter& taskWriter() { return *m_taskWriter; }
    // Whether a change of the task waits for the server (a write failed, or it is an earlier run's).
    bool isTaskUnsaved(const QString& taskId) const;

signals:
    // A new agent message while the application is in the background.
    void notificationRequested(const QString& title, const QString& body, const QJsonObject& data);
    void deliveryChanged(const QString& sessionId, const QString& localId);
    // A task change started or stopped waiting for the server (see isTaskUnsaved).
    void taskWritesChanged();

private:
    QCoro::Task<> start(AuthCredentials credentials, bool waitForAccount);
    InvalidateSync& messagesSync(const QString& sessionId);
    void log(const QString& line) const;
    qint64 now() const;

    void onChannelConnected();

    Dependencies m_deps;
    SchedulerRef m_scheduler;
    bool m_started = false;
    std::optional<AuthCredentials> m_credentials;
    std::unique_ptr<Encryption> m_encryption;
    QString m_serverID;
    QString m_appState = QStringLiteral("active");
    bool m_looking = true;
    VoiceEvents m_voiceEvents;

    std::unique_ptr<InvalidateSync> m_sessionsSync, m_settingsSync, m_profileSync, m_machinesSync,
        m_friendsSync, m_feedSync, m_artifactsSync, m_todosSync;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    // The scope of this engine's REST calls: its end (first thing on destruction) aborts every call in
    // flight.
    std::unique_ptr<QObject> m_calls;
    // Calls a caller waits for retry inside the REST client; a refresh runner's fetch makes single attempts
    // and its runner's backoff is the one retry.
    std::unique_ptr<RestClient> m_rest;
    std::unique_ptr<RestClient> m_runnerRest;
    QHash<QString, std::shared_ptr<InvalidateSync>> m_messagesSync;
    std::unique_ptr<GitStatusSync> m_gitStatus;

    // The parts (see the class comment); declared after everything they use, so they end first.
    std::unique_ptr<OpenSessionRefresher> m_openSession;
    std::unique_ptr<MessageSender> m_sender;
    std::unique_ptr<ResourceFetchers> m_fetchers;
    std::unique_ptr<SettingsWriter> m_settings;
    std::unique_ptr<ArtifactSync> m_artifacts;
    std::unique_ptr<TaskSync> m_tasks;
    std::unique_ptr<TaskWriter> m_taskWriter;
    std::unique_ptr<UpdateApplier> m_updates;
    std::vector<std::function<void()>> m_unsubscribe;
    LifeGuard m_life;
};

} // namespace tandry
