#pragma once

#include "frame/session_rows.h"
#include "store/session_helpers.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QTimer>

namespace tandry::frame {

// The session list for QML: project headers with their active sessions, day headers and finished sessions.
// Rows keep stable keys; a store change moves, inserts and removes only the rows whose keys changed, and a
// session's own change refreshes only its row and its project's header. Relative times refresh every minute
// and the day headers at midnight.
class SessionListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storageObject WRITE setStorageObject NOTIFY storageChanged)
    Q_PROPERTY(QString selectedSessionId READ selectedSessionId WRITE setSelectedSessionId NOTIFY
                   selectedSessionIdChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY optionsChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool anyMachineOnline READ anyMachineOnline NOTIFY machinesChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "project", "active", "header", "session"
        KeyRole,
        SessionIdRole,
        TitleRole,
        NameRole,
        SubtitleRole,
        AvatarIdRole,
        FlavorRole,
        ConnectedRole,
        HasDraftRole,
        StatusTextRole,
        StatusColorRole,
        StatusDotColorRole,
        IsPulsingRole,
        StateRole,
        TaskBadgeRole,
        MachineNameRole,
        ShowMachineRole,
        TimeTextRole,
        GitAddedRole,
        GitRemovedRole,
        HeadSessionIdRole,
        HeadFlavorRole,
        RoundedTopRole,
        RoundedBottomRole,
        SelectedRole,
    };

    explicit SessionListModel(QObject* parent = nullptr);
    explicit SessionListModel(Storage* storage, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Storage* storage() const { return m_storage; }
    QObject* storageObject() const { return m_storage; }
    void setStorageObject(QObject* storage);
    QString selectedSessionId() const { return m_selected; }
    void setSelectedSessionId(const QString& id);
    bool ready() const;
    bool compact() const { return m_options.compact; }
    bool anyMachineOnline() const;
    // The time the relative labels are measured against; the store's clock by default.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }
    const std::vector<SessionRow>& rows() const { return m_rows; }

    Q_INVOKABLE int rowOf(const QString& key) const;
    // The next row holding a session from `row` going `step` rows at a time (headers are passed over), or
    // `row` itself when there is none that way: what the arrow keys move to.
    Q_INVOKABLE int sessionRowFrom(int row, int step) const;

public slots:
    // Refreshes every relative time label (the minute tick calls this).
    void refreshTimes();
    // Rebuilds the list for a new day (the midnight timer calls this).
    void refreshDay();

signals:
    void storageChanged();
    void selectedSessionIdChanged();
    void readyChanged();
    void optionsChanged();
    void countChanged();
    void machinesChanged();

private:
    void attach();
    void rebuild();
    void onSessionsChanged();
    void onSessionUpdated(const QString& id);
    void touchSession(const QString& id, const QList<int>& roles = {});
    void refreshStatuses();
    void indexRows();
    void refreshGitCounts();
    void scheduleMidnight();
    SessionRowOptions readOptions() const;
    qint64 now() const;
    const Session* session(const QString& id) const;
    SessionStatus statusOf(const Session& session) const;
    QJsonObject gitStatusOf(const QString& sessionId) const;

    QPointer<Storage> m_storage;
    std::vector<SessionRow> m_rows;
    QHash<QString, int> m_rowByKey;
    QHash<QString, QString> m_projectKeyBySession; // active session id -> its project's row key
    QHash<QString, Session> m_seen;                // what each row last showed, to find what changed
    QHash<QString, QPair<int, int>> m_gitCounts;   // project row key -> the line counts it last showed
    // The store's list the rows were built from; while it is the same list (shared, not copied) and nothing
    // else that places rows changed, a store change can only have changed rows in place.
    std::optional<QList<SessionListViewItem>> m_builtFrom;
    bool m_structureDirty = true;
    bool m_placementChanged = false; // a session moved project or machine, or went (in)active
    bool m_channelDown = false;      // what the statuses last showed of the realtime channel
    SessionRowOptions m_options;
    QString m_selected;
    bool m_ready = false;
    std::function<qint64()> m_now;
    mutable ThinkingVerbPicker m_verbs;
    QTimer m_minuteTick;
    QTimer m_midnight;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tandry::frame
