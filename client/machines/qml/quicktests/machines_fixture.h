#pragma once

#include "machines/directory_lister.h"
#include "route_recorder.h"
#include "standin_screen_fixture.h"

#include <QStringList>

namespace tandry::testing {

// A folder lister whose answers the test hands out one by one, so that it decides when (and in which order)
// listings finish.
class ManualLister : public DirectoryLister {
    Q_OBJECT
    Q_PROPERTY(QStringList requests MEMBER m_requests NOTIFY requestsChanged)
public:
    using DirectoryLister::DirectoryLister;
    QCoro::Task<QJsonObject> listDirectory(QString machineId, QString path) override;
    // Finishes the pending listing of `path` with these folder names (a failure when `ok` is false).
    Q_INVOKABLE void resolve(const QString& path, const QStringList& folders, bool ok = true);
    Q_INVOKABLE void clear() {
        m_requests.clear();
        emit requestsChanged();
    }
signals:
    void requestsChanged();
    void resolved(const QString& path, const QJsonObject& answer);

private:
    QStringList m_requests;
};

// The application root as the machine screens see it (`client.sync`, `client.navigator`), signed in to the
// stand-in with two online machines (the first with seven session folders) and an offline one.
class MachinesFixture : public StandInScreenFixture {
    Q_OBJECT
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString machineId MEMBER m_machineId CONSTANT)
    Q_PROPERTY(QString secondMachineId MEMBER m_secondMachineId CONSTANT)
    Q_PROPERTY(QString offlineMachineId MEMBER m_offlineMachineId CONSTANT)
    Q_PROPERTY(QString home MEMBER m_home CONSTANT)

public:
    MachinesFixture();
    ~MachinesFixture() override;

    QObject* navigator() { return &m_routes; }
    // Whether the stand-in's companion has a session in `folder` (relative to the first machine's home).
    Q_INVOKABLE bool hasSessionIn(const QString& folder);
    Q_INVOKABLE QObject* newLister() { return new ManualLister(this); }
    // A session on the first machine whose summary and last folder are `text`, once it is in the store.
    Q_INVOKABLE bool addNamedSession(const QString& text);
    // Turns on the synced `experiments` setting (the worktree choice of the new-session screen).
    Q_INVOKABLE void enableExperiments();
    // The store hears the realtime channel's status `status` ("disconnected", "connected", ...).
    Q_INVOKABLE void reportChannel(const QString& status);

private:
    RouteRecorder m_routes;
    QString m_machineId, m_secondMachineId, m_offlineMachineId, m_home;
};

} // namespace tandry::testing
