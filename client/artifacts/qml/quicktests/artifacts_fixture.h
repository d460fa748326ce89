#pragma once

#include "route_recorder.h"
#include "standin_screen_fixture.h"

namespace tandry::testing {

// The application root as the artifact screens see it, signed in to the stand-in with a titled artifact,
// one with a title only, one without a title, a draft, and one that another device keeps saving.
class ArtifactsFixture : public StandInScreenFixture {
    Q_OBJECT
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString noteId MEMBER m_noteId CONSTANT)
    Q_PROPERTY(QString titleOnlyId MEMBER m_titleOnlyId CONSTANT)
    Q_PROPERTY(QString untitledId MEMBER m_untitledId CONSTANT)
    Q_PROPERTY(QString sharedId MEMBER m_sharedId CONSTANT)

public:
    ArtifactsFixture();
    QObject* navigator() { return &m_routes; }
    // Saves `body` into the shared artifact as another device would, while an editor may have it open.
    Q_INVOKABLE void saveElsewhere(const QString& body);
    // The shared artifact's body as the server holds it.
    Q_INVOKABLE QString serverBody();

private:
    RouteRecorder m_routes;
    QString m_noteId, m_titleOnlyId, m_untitledId, m_sharedId;
};

} // namespace tandry::testing
