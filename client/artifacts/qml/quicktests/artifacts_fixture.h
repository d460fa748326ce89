#pragma once

#include "route_recorder.h"
#include "standin_screen_fixture.h"

namespace tandry::testing {

// The application root as the artifact screens see it, signed in to the stand-in with a titled artifact,
// one with a title only, a draft and one whose header does not open.
class ArtifactsFixture : public StandInScreenFixture {
    Q_OBJECT
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString noteId MEMBER m_noteId CONSTANT)
    Q_PROPERTY(QString titleOnlyId MEMBER m_titleOnlyId CONSTANT)

public:
    ArtifactsFixture();
    QObject* navigator() { return &m_routes; }

private:
    RouteRecorder m_routes;
    QString m_noteId, m_titleOnlyId;
};

} // namespace tandry::testing
