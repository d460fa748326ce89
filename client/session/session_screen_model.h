#pragma once

#include "connection/life_guard.h"
#include "connection/scheduler.h"
#include "session/chat_rows_model.h"
#include "session/draft_keeper.h"
#include "session/session_view.h"
#include "store/session_helpers.h"
#include "sync/sync.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <memory>

namespace tandry {
class MessageListModel;
class Storage;
} // namespace tandry

namespace tandry::session {

// The session screen's state for one session id: which of its states shows, the header, the empty state, the
// update pill, the footer notice, the composer's modes and draft, and the message rows. While the session
// body shows it tells the sync engine the session is on screen (which fetches it at once and re-reads it
// every 5 s while the agent thinks, else every 30 s); it keeps the composer text as the session's draft.
class SessionScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY syncChanged)
    // The store to read; without one, the sync engine's. A store alone shows the session but sends nothing.
    Q_PROPERTY(QObject* storage READ storageObject WRITE setStorageObject NOTIFY syncChanged)
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY sessionIdChanged)
    // Each group of properties has its own signal, sent only when one of its values differs: the status moves
    // while the agent works, the header and the modes seldom, and other sessions' updates touch none of them.
    // "loading", "deleted" or "body".
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY headerChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY headerChanged)
    Q_PROPERTY(QString avatarId READ avatarId NOTIFY headerChanged)
    Q_PROPERTY(QString flavor READ flavor NOTIFY headerChanged)
    Q_PROPERTY(QString machineIcon READ machineIcon NOTIFY headerChanged)
    Q_PROPERTY(QString host READ host NOTIFY headerChanged)
    Q_PROPERTY(QString createdText READ createdText NOTIFY headerChanged)
    Q_PROPERTY(bool online READ online NOTIFY statusChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY statusChanged)
    Q_PROPERTY(QString statusState READ statusState NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY statusChanged)
    Q_PROPERTY(QString statusDotColor READ statusDotColor NOTIFY statusChanged)
    Q_PROPERTY(bool statusPulsing READ statusPulsing NOTIFY statusChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY statusChanged)
    Q_PROPERTY(bool controlledByUser READ controlledByUser NOTIFY modesChanged)
    Q_PROPERTY(QString permissionMode READ permissionMode NOTIFY modesChanged)
    Q_PROPERTY(QString modelMode READ modelMode NOTIFY modesChanged)
    Q_PROPERTY(QString effortMode READ effortMode NOTIFY modesChanged)
    Q_PROPERTY(QVariantMap usage READ usage NOTIFY usageChanged)
    Q_PROPERTY(bool showUpdatePill READ showUpdatePill NOTIFY optionsChanged)
    Q_PROPERTY(bool alwaysShowContextSize READ alwaysShowContextSize NOTIFY optionsChanged)
    Q_PROPERTY(bool experiments READ experiments NOTIFY optionsChanged)
    // Told apart from other changes: every message card reads it.
    Q_PROPERTY(QVariantMap metadata READ metadata NOTIFY metadataChanged)
    Q_PROPERTY(bool hasMessages READ hasMessages NOTIFY messagesChanged)
    Q_PROPERTY(bool messagesLoaded READ messagesLoaded NOTIFY messagesChanged)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY messagesChanged)
    Q_PROPERTY(QObject* messages READ messagesObject CONSTANT)
    // The composer's text, kept as the session's draft.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit SessionScreenModel(QObject* parent = nullptr);
    ~SessionScreenModel() override;

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QObject* storageObject() const;
    void setStorageObject(QObject* storage);
    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString& id);
    // Tests: timers of the draft keeper.
    void setScheduler(Scheduler* scheduler);

    QString state() const;
    QString title() const { return m_header.title; }
    QString subtitle() const { return m_header.subtitle; }
    QString avatarId() const { return m_header.avatarId; }
    QString flavor() const { return m_header.flavor; }
    bool online() const { return m_header.online; }
    bool connected() const { return m_header.connected; }
    QString statusState() const { return m_status.state; }
    QString statusText() const { return m_status.statusText; }
    QString statusColor() const { return m_status.statusColor; }
    QString statusDotColor() const { return m_status.statusDotColor; }
    bool statusPulsing() const { return m_status.isPulsing; }
    bool thinking() const;
    QString machineIcon() const;
    QString host() const;
    QString createdText() const;
    bool controlledByUser() const;
    bool showUpdatePill() const;
    QVariantMap metadata() const;
    QString permissionMode() const;
    QString modelMode() const;
    QString effortMode() const;
    QVariantMap usage() const;
    bool alwaysShowContextSize() const;
    bool experiments() const;
    bool hasMessages() const;
    bool messagesLoaded() const;
    int messageCount() const;
    QObject* messagesObject() { return &m_rows; }
    QString text() const { return m_text; }
    void setText(const QString& text);

    // The screen regained focus: the stored draft comes back into an empty composer.
    Q_INVOKABLE void restoreDraft();
    // The app went to the background or the screen is going away: a pending draft is saved now.
    Q_INVOKABLE void saveDraftNow();
    Q_INVOKABLE void clearDraft();
    Q_INVOKABLE void dismissUpdatePill();
    Q_INVOKABLE void setPermissionMode(const QString& mode);
    Q_INVOKABLE void setModelMode(const QString& mode);
    Q_INVOKABLE void setEffortMode(const QString& mode);
    // Sends a plain text (the composer's fallback) and clears the draft; false when there is nothing to send.
    Q_INVOKABLE bool send(const QString& text);
    Q_INVOKABLE void abort();
    // The separators say "Today" and "Yesterday": called now and then, it renews them once the day has
    // turned.
    Q_INVOKABLE void refreshTimeLabels() { m_rows.refreshLabelsIfDayTurned(); }

signals:
    void syncChanged();
    void sessionIdChanged();
    void stateChanged();
    void headerChanged();
    void statusChanged();
    void modesChanged();
    void usageChanged();
    void optionsChanged();
    void metadataChanged();
    void messagesChanged();
    void textChanged();
    void abortFinished(bool ok);

private:
    void attach();
    void detach();
    void refresh();
    void becomeVisibleIfShown();
    void stopBeingVisible();
    const Session* session() const;
    Storage* storage() const;
    void applyText(const QString& text);
    void emitWhatDiffers();

    // The values last announced, one struct per signal.
    struct HeaderShown {
        QString title, subtitle, avatarId, flavor, machineIcon, host, createdText;
        bool operator==(const HeaderShown&) const = default;
    };
    struct StatusShown {
        bool online = false, connected = false, pulsing = false, thinking = false;
        QString state, text, color, dotColor;
        bool operator==(const StatusShown&) const = default;
    };
    struct ModesShown {
        bool controlledByUser = false;
        QString permission, model, effort;
        bool operator==(const ModesShown&) const = default;
    };
    struct OptionsShown {
        bool showUpdatePill = false, alwaysShowContextSize = false, experiments = false;
        bool operator==(const OptionsShown&) const = default;
    };

    QPointer<Sync> m_sync;
    QPointer<Storage> m_storage;
    QString m_sessionId;
    QString m_text;
    SessionHeader m_header;
    std::optional<QJsonObject> m_metadata;
    QString m_shownState;
    HeaderShown m_shownHeader;
    StatusShown m_shownStatus;
    ModesShown m_shownModes;
    QVariantMap m_shownUsage;
    OptionsShown m_shownOptions;
    SessionStatus m_status;
    ThinkingVerbPicker m_verbs;
    ChatRowsModel m_rows;
    std::unique_ptr<MessageListModel> m_messages;
    std::unique_ptr<QtScheduler> m_ownScheduler;
    Scheduler* m_scheduler = nullptr;
    std::unique_ptr<DraftKeeper> m_drafts;
    QString m_visibleFor;          // the session the sync engine was told is on screen
    bool m_sessionPresent = false; // the store held the session at the last look
    QList<QMetaObject::Connection> m_connections;
    LifeGuard m_life;
};

} // namespace tandry::session
