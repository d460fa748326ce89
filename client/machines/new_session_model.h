#pragma once

#include "connection/life_guard.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

namespace tandry {

// The new-session screen's state and its start: the chosen machine and folder, the agent and its modes, the
// session type, and the steps from a worktree to the first message. Alerts and the opened session reach the
// screen as signals.
class NewSessionModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY syncChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString machineId READ machineId NOTIFY choiceChanged)
    Q_PROPERTY(QString machineName READ machineName NOTIFY choiceChanged)
    Q_PROPERTY(QString path READ path NOTIFY choiceChanged)
    // The folder as the chip shows it: under the machine's home as "~/…" (the value stays `path`).
    Q_PROPERTY(QString displayPath READ displayPath NOTIFY choiceChanged)
    Q_PROPERTY(QString agent READ agent NOTIFY modesChanged)
    Q_PROPERTY(QString permissionMode READ permissionMode WRITE setPermissionMode NOTIFY modesChanged)
    Q_PROPERTY(QString modelMode READ modelMode WRITE setModelMode NOTIFY modesChanged)
    Q_PROPERTY(QString effortMode READ effortMode WRITE setEffortMode NOTIFY modesChanged)
    Q_PROPERTY(QString sessionType READ sessionType WRITE setSessionType NOTIFY sessionTypeChanged)
    Q_PROPERTY(QString branchName READ branchName WRITE setBranchName NOTIFY branchNameChanged)
    Q_PROPERTY(bool worktreeOffered READ worktreeOffered NOTIFY choiceChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    explicit NewSessionModel(QObject* parent = nullptr);
    ~NewSessionModel() override;

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QString machineId() const { return m_machineId; }
    QString machineName() const;
    QString path() const { return m_path; }
    QString displayPath() const;
    QString agent() const { return m_agent; }
    QString permissionMode() const { return m_permissionMode; }
    void setPermissionMode(const QString& mode);
    QString modelMode() const { return m_modelMode; }
    void setModelMode(const QString& mode);
    QString effortMode() const { return m_effortMode; }
    void setEffortMode(const QString& mode);
    QString sessionType() const { return m_sessionType; }
    void setSessionType(const QString& type);
    QString branchName() const { return m_branchName; }
    void setBranchName(const QString& name);
    bool worktreeOffered() const;
    bool sending() const { return m_sending; }

    // Sets the screen up once: the hand-over data of `dataId` (taken here), else `prompt`, the machine and
    // folder, the agent and its last modes.
    Q_INVOKABLE void open(const QString& prompt, const QString& dataId);
    // The agent chip: the next agent, saved as the last used one; its permission and model modes start over.
    Q_INVOKABLE void cycleAgent();
    // What the pickers hand back.
    Q_INVOKABLE void selectMachine(const QString& machineId);
    Q_INVOKABLE void selectPath(const QString& path);
    Q_INVOKABLE QString machinePickerRoute() const;
    Q_INVOKABLE QString pathPickerRoute() const; // empty without a machine
    // The route that joins the session of a pasted share link; empty for a link without its key.
    Q_INVOKABLE QString joinRoute(const QString& link) const;
    Q_INVOKABLE QString shareLinkPlaceholder() const;
    // The composer's send: starts the session unless a start is already under way.
    Q_INVOKABLE void start();

signals:
    void syncChanged();
    void textChanged();
    void choiceChanged();
    void modesChanged();
    void sessionTypeChanged();
    void branchNameChanged();
    void sendingChanged();
    void alertRequested(const QString& title, const QString& message);
    void sessionStarted(const QString& sessionId);

private:
    QCoro::Task<> run();
    void followMachines();
    void setChoice(const QString& machineId, const QString& path);
    QString defaultPathOf(const QString& machineId) const;
    void saveSetting(const QString& key, const QJsonValue& value);
    void setSending(bool sending);

    QPointer<Sync> m_sync;
    QMetaObject::Connection m_machinesConnection;
    QMetaObject::Connection m_sessionsConnection;
    bool m_opened = false;
    QString m_text;
    QString m_machineId;
    QString m_path;
    bool m_pathPickedByUser = false;
    QString m_agent = QStringLiteral("claude");
    QString m_permissionMode = QStringLiteral("default");
    QString m_modelMode = QStringLiteral("default");
    QString m_effortMode = QStringLiteral("default");
    QString m_sessionType = QStringLiteral("simple");
    QString m_branchName;
    QJsonObject m_handOver;
    bool m_sending = false;
    LifeGuard m_life;
};

} // namespace tandry
