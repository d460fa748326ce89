#pragma once

#include "connection/life_guard.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace tandry {

// The machine screen of one machine: what the store knows of it (followed live), its known folders and
// recent sessions, and the launcher, stop and rename actions. Dialog answers come back from the screen;
// alerts and an opened session go out as signals.
class MachineScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputsChanged)
    Q_PROPERTY(QString machineId READ machineId WRITE setMachineId NOTIFY inputsChanged)
    Q_PROPERTY(bool found READ found NOTIFY machineChanged)
    Q_PROPERTY(QString title READ title NOTIFY machineChanged)
    Q_PROPERTY(bool online READ online NOTIFY machineChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY machineChanged)
    Q_PROPERTY(QString daemonStatus READ daemonStatus NOTIFY machineChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY machineChanged)
    Q_PROPERTY(QString host READ host NOTIFY machineChanged)
    Q_PROPERTY(QString homeDir READ homeDir NOTIFY machineChanged)
    // Rows of the daemon and machine groups: [{key, label, value, mono, size}].
    Q_PROPERTY(QVariantList daemonDetails READ daemonDetails NOTIFY machineChanged)
    Q_PROPERTY(QVariantList machineDetails READ machineDetails NOTIFY machineChanged)
    Q_PROPERTY(QStringList knownFolders READ shownFolders NOTIFY foldersChanged)
    Q_PROPERTY(int knownFolderCount READ knownFolderCount NOTIFY foldersChanged)
    Q_PROPERTY(QString folderToggleText READ folderToggleText NOTIFY foldersChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY foldersChanged)
    // [{id, title, subtitle}], newest first, at most 5.
    Q_PROPERTY(QVariantList previousSessions READ previousSessions NOTIFY machineChanged)
    Q_PROPERTY(bool spawning READ spawning NOTIFY busyChanged)
    Q_PROPERTY(bool stopping READ stopping NOTIFY busyChanged)
    Q_PROPERTY(bool renaming READ renaming NOTIFY busyChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY busyChanged)

public:
    explicit MachineScreenModel(QObject* parent = nullptr);
    ~MachineScreenModel() override;

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString machineId() const { return m_machineId; }
    void setMachineId(const QString& id);

    bool found() const { return m_machine.has_value(); }
    QString title() const;
    bool online() const;
    QString statusText() const; // "online", "disconnected" (the channel is down) or "offline"
    QString daemonStatus() const;
    QString displayName() const;
    QString host() const;
    QString homeDir() const;
    QVariantList daemonDetails() const;
    QVariantList machineDetails() const;
    QStringList shownFolders() const; // as shown: relative to the home folder
    int knownFolderCount() const { return int(m_folders.size()); }
    QString folderToggleText() const;
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QVariantList previousSessions() const;
    bool spawning() const { return m_spawning; }
    bool stopping() const { return m_stopping; }
    bool renaming() const { return m_renaming; }
    bool refreshing() const { return m_refreshing; }

    // Starts a session in the typed folder ("~" when empty); a folder that does not exist comes back as
    // directoryApprovalRequested, to be launched again with `approved`.
    Q_INVOKABLE void launch(const QString& input, bool approved = false);
    Q_INVOKABLE void stopDaemon();
    Q_INVOKABLE void rename(const QString& typed);
    Q_INVOKABLE void refresh();

signals:
    void inputsChanged();
    void machineChanged();
    void foldersChanged();
    void busyChanged();
    void alertRequested(const QString& title, const QString& message);
    void directoryApprovalRequested(const QString& directory);
    void sessionOpened(const QString& sessionId);

private:
    void reload();
    QCoro::Task<> runLaunch(QString input, bool approved);
    QCoro::Task<> runStop();
    QCoro::Task<> runRename(QString typed);
    QCoro::Task<> runRefresh();
    QJsonObject metadata() const;

    QPointer<Sync> m_sync;
    QList<QMetaObject::Connection> m_storeConnections;
    QString m_machineId;
    std::optional<QJsonObject> m_machine;
    QStringList m_folders;
    QVariantList m_previous;
    bool m_expanded = false;
    bool m_spawning = false;
    bool m_stopping = false;
    bool m_renaming = false;
    bool m_refreshing = false;
    LifeGuard m_life;
};

} // namespace tandry
