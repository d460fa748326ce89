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

} // namespace

void prepareEmbeddedPlayers() {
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
