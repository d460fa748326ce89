#pragma once

#include "machines/directory_lister.h"
#include "sync_harness.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace tandry::testing {

// Where the screens' routes go in tests: every route pushed, and how often they went back.
class RouteRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastRoute MEMBER m_lastRoute NOTIFY changed)
    Q_PROPERTY(int backs MEMBER m_backs NOTIFY changed)
public:
    Q_INVOKABLE void push(const QString& route) {
        m_lastRoute = route;
        emit changed();
    }
    Q_INVOKABLE bool back() {
        ++m_backs;
        emit changed();
        return true;
    }
    Q_INVOKABLE void navigateToSession(const QString& id) { push(QStringLiteral("/session/") + id); }
    Q_INVOKABLE void reset() {
        m_lastRoute.clear();
        m_backs = 0;
        emit changed();
    }
signals:
    void changed();

private:
    QString m_lastRoute;
    int m_backs = 0;
};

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
class MachinesFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* sync READ sync CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString machineId MEMBER m_machineId CONSTANT)
    Q_PROPERTY(QString secondMachineId MEMBER m_secondMachineId CONSTANT)
    Q_PROPERTY(QString offlineMachineId MEMBER m_offlineMachineId CONSTANT)
    Q_PROPERTY(QString home MEMBER m_home CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    MachinesFixture();
    ~MachinesFixture() override;

    QObject* sync() const;
    QObject* navigator() { return &m_routes; }
    bool available() const { return m_ready; }
    // Whether the stand-in's companion has a session in `folder` (relative to the first machine's home).
    Q_INVOKABLE bool hasSessionIn(const QString& folder);
    Q_INVOKABLE QObject* newLister() { return new ManualLister(this); }
    // Turns on the synced `experiments` setting (the worktree choice of the new-session screen).
    Q_INVOKABLE void enableExperiments();

private:
    StandIn m_standIn;
    std::unique_ptr<SyncHarness> m_client;
    RouteRecorder m_routes;
    QString m_machineId, m_secondMachineId, m_offlineMachineId, m_home;
    bool m_ready = false;
};

} // namespace tandry::testing
