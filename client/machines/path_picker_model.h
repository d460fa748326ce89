#pragma once

#include "connection/life_guard.h"
#include "machines/machine_folders.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace tandry {

class DirectoryLister;

// The folders the picker offers as recent: the machine's remembered folder, then its sessions' folders,
// newest first, each once.
QStringList recentPathsFor(const QString& machineId, const QList<RecentMachinePath>& recent,
                           const QHash<QString, Session>& sessions);

// The folder picker of a new session: what the typed path's parent folder holds (listed 150 ms after the
// parent last changed; a listing that ends after the parent changed again is dropped), the recent folders and
// the suggested ones.
class PathPickerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputsChanged)
    Q_PROPERTY(QObject* lister READ listerObject WRITE setListerObject NOTIFY inputsChanged)
    Q_PROPERTY(QString machineId READ machineId WRITE setMachineId NOTIFY inputsChanged)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(int debounceMs READ debounceMs WRITE setDebounceMs NOTIFY inputsChanged)
    Q_PROPERTY(bool machineKnown READ machineKnown NOTIFY storeChanged)
    Q_PROPERTY(QString parentFolder READ parentFolder NOTIFY inputChanged)
    Q_PROPERTY(QString listedFolder READ listedFolder NOTIFY listingChanged)
    // The folder whose subfolders are offered, as the group names it (the home or "." for an empty parent).
    Q_PROPERTY(QString listedFolderLabel READ listedFolderLabel NOTIFY listingChanged)
    Q_PROPERTY(QString homeDir READ homeDir NOTIFY storeChanged)
    Q_PROPERTY(QStringList folders READ folders NOTIFY listingChanged)
    Q_PROPERTY(bool foldersShown READ foldersShown NOTIFY listingChanged)
    Q_PROPERTY(QStringList recentPaths READ recentPaths NOTIFY storeChanged)
    Q_PROPERTY(QStringList suggestedPaths READ suggestedPaths NOTIFY storeChanged)
    Q_PROPERTY(int listings READ listings NOTIFY listingChanged)

public:
    explicit PathPickerModel(QObject* parent = nullptr);
    ~PathPickerModel() override;

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QObject* listerObject() const;
    void setListerObject(QObject* lister);
    QString machineId() const { return m_machineId; }
    void setMachineId(const QString& id);
    QString input() const { return m_input; }
    void setInput(const QString& input);
    int debounceMs() const { return m_debounce.interval(); }
    void setDebounceMs(int ms);

    bool machineKnown() const;
    QString parentFolder() const;
    QString listedFolder() const { return m_listedParent; }
    QString listedFolderLabel() const;
    // The listed folder's subfolders that start with the typed name, while it is the typed path's parent.
    QStringList folders() const;
    bool foldersShown() const;
    QStringList recentPaths() const;
    // A folder as the lists show it: under the machine's home as "~/…"; pressing it still gives the full
    // path.
    Q_INVOKABLE QString displayPath(const QString& path) const;
    QStringList suggestedPaths() const;
    int listings() const { return m_listings; } // listings asked for so far

    // The input after pressing a listed folder.
    Q_INVOKABLE QString inputFor(const QString& folderName) const;
    // The folder handed back on confirm.
    Q_INVOKABLE QString confirmedPath() const;

signals:
    void inputsChanged();
    void inputChanged();
    void listingChanged();
    void storeChanged();

private:
    QCoro::Task<> list(QString parent);
    QString homeDir() const;

    QPointer<Sync> m_sync;
    QPointer<DirectoryLister> m_lister;
    QList<QMetaObject::Connection> m_storeConnections;
    QString m_machineId;
    QString m_input;
    QString m_pendingParent; // the parent the debounce will list
    QStringList m_inFlight;  // the parents whose listing is on its way
    QString m_listedParent;
    bool m_listed = false;
    QJsonArray m_entries;
    int m_listings = 0;
    QTimer m_debounce;
    LifeGuard m_life;
};

} // namespace tandry
