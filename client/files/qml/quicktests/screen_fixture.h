#pragma once

#include "route_recorder.h"
#include "standin_screen_fixture.h"

namespace tandry::testing {

// The application root as the files screens see it (`client.sync`, `client.navigator`), signed in to the
// stand-in with a session whose git repository has staged, unstaged, renamed, untracked, binary and empty
// files, and a second session outside git.
class ScreenFixture : public StandInScreenFixture {
    Q_OBJECT
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString sessionId MEMBER m_sessionId CONSTANT)
    Q_PROPERTY(QString plainSessionId MEMBER m_plainSessionId CONSTANT)

public:
    ScreenFixture();
    ~ScreenFixture() override;

    QObject* navigator() { return &m_routes; }
    // The file route's parameter for a path.
    Q_INVOKABLE QString pathParameter(const QString& path) const;

private:
    RouteRecorder m_routes;
    QString m_sessionId, m_plainSessionId;
};

} // namespace tandry::testing
