#pragma once

#include "sync_harness.h"

#include <QObject>
#include <memory>

namespace tandry::testing {

// Where the screens' row presses go in tests: the last route pushed.
class RouteRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastRoute MEMBER m_lastRoute NOTIFY pushed)
public:
    Q_INVOKABLE void push(const QString& route) {
        m_lastRoute = route;
        emit pushed();
    }
signals:
    void pushed();

private:
    QString m_lastRoute;
};

// The application root as the files screens see it (`client.sync`, `client.navigator`), signed in to the
// stand-in with a session whose git repository has staged, unstaged, renamed, untracked, binary and empty
// files, and a second session outside git.
class ScreenFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* sync READ sync CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString sessionId MEMBER m_sessionId CONSTANT)
    Q_PROPERTY(QString plainSessionId MEMBER m_plainSessionId CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    ScreenFixture();
    ~ScreenFixture() override;

    QObject* sync() const;
    QObject* navigator() { return &m_routes; }
    bool available() const { return m_ready; }
    // The file route's parameter for a path.
    Q_INVOKABLE QString pathParameter(const QString& path) const;

private:
    StandIn m_standIn;
    std::unique_ptr<SyncHarness> m_client;
    RouteRecorder m_routes;
    QString m_sessionId, m_plainSessionId;
    bool m_ready = false;
};

} // namespace tandry::testing
