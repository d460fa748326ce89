#pragma once

#include "store/message_list.h"
#include "store/project_manager.h"
#include "store/reducer.h"
#include "store/session.h"
#include "store/session_order.h"
#include "store/settings.h"

#include <QHash>
#include <QObject>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace tandry {

class Persistence;

// One row of `sessionsData`: a group marker ("online", "offline") or a session id.
struct SessionsDataItem {
    QString marker;
    QString sessionId;
    bool operator==(const SessionsDataItem&) const = default;
};

// One row of the session list as shown: the active sessions together, a day header, or one session.
struct SessionListViewItem {
    enum class Type { ActiveSessions, Header, Session };
    Type type = Type::Session;
    QString title;        // Header
    QStringList sessions; // ActiveSessions: ids, newest update first
    QString sessionId;    // Session
    bool operator==(const SessionListViewItem&) const = default;
};

struct SessionMessages {
    MessageList messages; // newest first; find() gives the item by local id
    bool isLoaded = false;
};

// Everything the screens show. Copying it is cheap (the containers share their data until written), so a
// reader can keep a consistent snapshot while the store moves on.
struct StoreState {
    Settings settings;
    std::optional<double> settingsVersion;
    LocalSettings localSettings;
    Profile profile;
    QHash<QString, Session> sessions;
    QHash<QString, QJsonObject> machines;
    QHash<QString, QJsonObject> artifacts;
    QHash<QString, QJsonObject> friends;
    QHash<QString, QJsonValue> users; // null: the server does not know the user
    QList<QJsonObject> feedItems;     // greatest counter first
    std::optional<QString> feedHead;
    std::optional<QString> feedTail;
    bool feedLoaded = false;
    bool friendsLoaded = false;
    std::optional<QJsonObject> todoState;
    bool todosLoaded = false;
    std::optional<QList<SessionsDataItem>> sessionsData;
    std::optional<QList<SessionListViewItem>> sessionListViewData;
    QHash<QString, SessionMessages> sessionMessages;
    QHash<QString, QJsonValue> sessionGitStatus;
    QString realtimeStatus = QStringLiteral("disconnected");
    QString scribeStatus = QStringLiteral("disconnected");
    QString socketStatus = QStringLiteral("disconnected");
    std::optional<qint64> socketLastConnectedAt;
    std::optional<qint64> socketLastDisconnectedAt;
    bool isDataReady = false;
    std::optional<QJsonObject> nativeUpdateStatus;
};

struct ApplyMessagesResult {
    QStringList changed;
    bool hasReadyEvent = false;
};

// The client's one state store. Every change goes through an action; each action finishes synchronously and
// then signals what it changed (`changed()` after every action, for readers that follow everything).
class Storage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap settings READ settingsMap NOTIFY settingsChanged)
    Q_PROPERTY(QVariantMap localSettings READ localSettingsMap NOTIFY localSettingsChanged)
    Q_PROPERTY(QVariantMap profile READ profileMap NOTIFY profileChanged)
    Q_PROPERTY(bool isDataReady READ isDataReady NOTIFY isDataReadyChanged)
    Q_PROPERTY(QString socketStatus READ socketStatus NOTIFY socketStatusChanged)
    // Why the channel's status is "error": "refused", "unreachable", "badAnswer", "timedOut"; else empty.
    Q_PROPERTY(QString socketFailure READ socketFailure NOTIFY socketStatusChanged)
    Q_PROPERTY(QString realtimeStatus READ realtimeStatus NOTIFY realtimeStatusChanged)
    Q_PROPERTY(QString scribeStatus READ scribeStatus NOTIFY scribeStatusChanged)
public:
    struct Hooks {
        std::function<qint64()> now;                  // ms since the epoch; the system clock when unset
        QTimeZone zone = QTimeZone::systemTimeZone(); // calendar days of the session list
        // The voice conversation, when one runs for a session: plain texts and contextual updates.
        std::function<bool(const QString& sessionId)> voiceRunsFor;
        std::function<void(const QString& text)> voiceSendText;
        std::function<void(const QString& text)> voiceSendContext;
        // The sync engine behind the store; both are required unless `standalone` is set.
        std::function<void(const QStringList& userIds)> assumeUsers; // the sync engine's user fetch
        std::function<void(const QJsonObject& delta)> syncSettings;  // the sync engine's settings write
        std::function<QString()> makeLocalId;                        // reducer local ids (tests)
        // Tests and benchmarks only: no sync engine behind the store; a synced setting is applied locally
        // and user look-ups do nothing.
        bool standalone = false;
    };

    // Throws std::invalid_argument when the sync engine's hooks are missing from a store that is not
    // standalone: without them a changed setting would never reach the server.
    Storage(Persistence& persistence, Hooks hooks, QObject* parent = nullptr);

    const StoreState& state() const { return state_; }
    StoreState snapshot() const { return state_; }
    ProjectManager& projectManager() { return projects_; }

    // Sessions and messages.
    void applySessions(const std::vector<Session>& sessions);
    // Whether applying `session` would leave the store's copy as it is.
    bool holdsAsApplied(const Session& session) const;
    void applyReady();
    ApplyMessagesResult applyMessages(const QString& sessionId,
                                      const std::vector<NormalizedMessage>& records);
    bool isMutableToolCall(const QString& sessionId, const QString& toolUseId) const;
    std::vector<Session> getActiveSessions() const;
    void deleteSession(const QString& sessionId);
    void updateSessionDraft(const QString& sessionId, const QString& text);
    void updateSessionPermissionMode(const QString& sessionId, const QString& mode);
    void updateSessionModelMode(const QString& sessionId, const QString& mode);
    void updateSessionEffortMode(const QString& sessionId, const QString& mode);
    void applySessionModesFromMessage(const QString& sessionId, const QJsonObject& meta, double at);
    void applyGitStatus(const QString& sessionId, const QJsonValue& status);
    void updateSessionProjectGitStatus(const QString& sessionId, const QJsonValue& status);
    std::vector<Project> getProjects() const { return projects_.getProjects(); }
    std::optional<Project> getProject(const QString& id) const { return projects_.getProject(id); }
    std::optional<Project> getProjectForSession(const QString& id) const {
        return projects_.getProjectForSession(id);
    }
    QStringList getProjectSessions(const QString& id) const { return projects_.getProjectSessions(id); }
    QJsonValue getProjectGitStatus(const QString& id) const { return projects_.getProjectGitStatus(id); }
    QJsonValue getSessionProjectGitStatus(const QString& sessionId) const {
        return projects_.getSessionProjectGitStatus(sessionId);
    }

    // Settings and profile.
    void applySettingsLocal(const QJsonObject& delta);
    void applySettings(const Settings& settings, double version);
    void applyLocalSettings(const QJsonObject& delta);
    void applyProfile(const Profile& profile);

    // Other resources.
    void applyMachines(const QList<QJsonObject>& machines, bool replace = false);
    void applyArtifacts(const QList<QJsonObject>& artifacts);
    void addArtifact(const QJsonObject& artifact) { applyArtifacts({artifact}); }
    void updateArtifact(const QJsonObject& artifact) { applyArtifacts({artifact}); }
    void deleteArtifact(const QString& id);
    void applyFriends(const QList<QJsonObject>& friends);
    void applyRelationshipUpdate(const QJsonObject& update);
    void applyUsers(const QHash<QString, QJsonValue>& users);
    void assumeUsers(const QStringList& userIds);
    void applyFeedItems(const QList<QJsonObject>& items);
    void applyTodos(const QJsonObject& todoState);
    void setRealtimeStatus(const QString& status);
    void setScribeStatus(const QString& status);
    void setSocketStatus(const QString& status, const QString& failure = {});
    // Rebuilds the session list's day headers when the calendar day has turned since they were made.
    void refreshDayHeaders();

    // Setters for screens: a synced setting goes through the sync engine (which applies it here), a local one
    // is applied and persisted at once.
    Q_INVOKABLE void setSetting(const QString& key, const QVariant& value);
    Q_INVOKABLE void setLocalSetting(const QString& key, const QVariant& value);

    // Readers for properties and models.
    QVariantMap settingsMap() const { return state_.settings.fields.toVariantMap(); }
    QVariantMap localSettingsMap() const { return state_.localSettings.fields.toVariantMap(); }
    QVariantMap profileMap() const { return state_.profile.fields.toVariantMap(); }
    bool isDataReady() const { return state_.isDataReady; }
    QString socketStatus() const { return state_.socketStatus; }
    QString socketFailure() const { return socketFailure_; }
    // The id in the session's list of the message the user wrote under `localId` (empty when not there).
    QString messageIdOfLocalId(const QString& sessionId, const QString& localId) const {
        const auto reducer = reducers_.constFind(sessionId);
        return reducer == reducers_.constEnd() ? QString() : reducer->localIds.value(localId);
    }
    // The realtime channel was started and is not connected now (a store no channel reports to is never so).
    bool isChannelDown() const {
        return socketStatusReported_ && state_.socketStatus != QLatin1String("connected");
    }
    QString realtimeStatus() const { return state_.realtimeStatus; }
    QString scribeStatus() const { return state_.scribeStatus; }
    const Session* session(const QString& id) const;
    const SessionMessages* sessionMessages(const QString& id) const;
    std::optional<SessionUsage> sessionUsage(const QString& id) const;
    // Lists that wait for the data to be ready (null or empty before).
    std::optional<QList<SessionsDataItem>> sessionsIfReady() const;
    std::vector<Session> allSessions() const;          // newest update first
    std::vector<QJsonObject> allMachines() const;      // active ones, newest first
    std::vector<QJsonObject> visibleArtifacts() const; // not drafts, newest update first
    std::vector<QJsonObject>
    friendsWithStatus(const QString& status) const; // "pending", "friend", "requested"
    QHash<QString, double> lastMessageTimes() const;
    qint64 now() const;
    QTimeZone zone() const { return hooks_.zone; }

signals:
    void changed();
    void sessionsChanged();                        // sessions came, went or were replaced
    void sessionUpdated(const QString& sessionId); // one session's own fields changed (or were given again)
    void sessionListViewDataChanged();
    void sessionMessagesChanged(const QString& sessionId, const QList<tandry::MessagePtr>& changedMessages);
    void sessionRemoved(const QString& sessionId);
    void settingsChanged();
    void localSettingsChanged();
    void profileChanged();
    void isDataReadyChanged();
    void socketStatusChanged();
    void realtimeStatusChanged();
    void scribeStatusChanged();
    void machinesChanged();
    void artifactsChanged();
    void friendsChanged();
    void usersChanged();
    void feedChanged();
    void todosChanged();
    void gitStatusChanged(const QString& sessionId);
    void projectsChanged();

private:
    // `incoming` as applying it leaves it: the local draft and modes are kept over what came.
    static Session withLocalFields(const Session& incoming, const Session* old,
                                   const QHash<QString, QString>& persistedDrafts,
                                   const QHash<QString, QString>& persistedModes);
    void rebuildSessionsData();
    void rebuildSessionListViewData();
    // Every session's project, or only those of `changed` when nothing else can have moved.
    void updateProjects(const std::vector<Session>* changed = nullptr);
    // Sets one of a known session's modes and stamps `modesAt`; false for an unknown session.
    bool setSessionMode(const QString& sessionId, std::optional<QString> Session::*field,
                        const QString& mode);
    void persistDrafts();
    void persistPermissionModes();
    // `records` is the batch the items came from, if any: items of equal time enter in the order of their
    // records.
    QList<MessagePtr> mergeChanged(const QString& sessionId, const std::vector<MessagePtr>& changedMessages,
                                   const std::vector<NormalizedMessage>& records = {});
    ReducerState& reducerFor(const QString& sessionId);
    void sendVoiceContext(const QString& sessionId, const std::vector<MessagePtr>& changedMessages);

    Persistence& persistence_;
    Hooks hooks_;
    StoreState state_;
    ProjectManager projects_;
    SessionOrder order_;
    // The order generation each list was built from, and the day the session list's headers were made on.
    std::optional<quint64> sessionsDataGeneration_;
    std::optional<quint64> listViewGeneration_;
    QDate listViewToday_;
    QHash<QString, QJsonObject> projectMachineMetadata_; // what the projects were last given
    QHash<QString, ReducerState> reducers_; // mutated in place, lives as long as the session's messages
    // Read at creation, offered to the first sessions fetch only.
    QHash<QString, QString> persistedDrafts_;
    QHash<QString, QString> persistedPermissionModes_;
    bool socketStatusReported_ = false; // a channel reports its status here
    QString socketFailure_;
};

} // namespace tandry
