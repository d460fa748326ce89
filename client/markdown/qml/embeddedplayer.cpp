#include "embeddedplayer.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>

#include <unistd.h>

namespace tandry {

namespace {

bool sandboxCanStart() {
    if (::geteuid() != 0)
        return true;
    return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
           qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").simplified().split(' ').contains("--no-sandbox");
}

// Qt Quick told to draw in software (as on a machine without a GPU) has no OpenGL context to share.
bool softwareSceneGraph() {
    const QByteArray backend = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ? qgetenv("QT_QUICK_BACKEND")
                                                                             : qgetenv("QMLSCENE_DEVICE");
    return backend == "software" || backend == "softwarecontext";
}

} // namespace

void prepareEmbeddedPlayers() {
    // Asked for there, the shared context would start OpenGL at start-up for the web engine alone (some 60 MB
    // and a third of a second under a software renderer); the players open the browser instead.
    if (!softwareSceneGraph())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool embeddedPlayersAvailable() {
    static const bool available = QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts) &&
                                  QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::QmlImportsPath) +
                                                    QStringLiteral("/QtWebEngine/qmldir")) &&
                                  sandboxCanStart();
    return available;
}

} // namespace tandry
