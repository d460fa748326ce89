#pragma once

#include <QString>
#include <QStringList>

namespace tandry::shell {

// The desktop program's identity and its one window, fixed at build time.
struct ProductIdentity {
    QString productName = QStringLiteral("Tandry");
    QString version = QStringLiteral("0.2.0");
    QString bundleIdentifier;
    QString packageName = QStringLiteral("Tandry");
    QString packageAuthors = QStringLiteral("Tandry");
    QString packageDescription = QStringLiteral("Tandry desktop app");
    QString internalPackageName = QStringLiteral("app");
};

struct WindowConfig {
    QString label = QStringLiteral("main");
    QString title = QStringLiteral("Tandry");
    QString pageUrl;
    // The QML file that draws the window and its root view.
    QString rootView = QStringLiteral("qrc:/qt/qml/Tandry/Shell/Main.qml");
    int width = 1280;
    int height = 800;
    int minWidth = 800;
    int minHeight = 600;
    bool createAtStart = true;
    bool dragDropEnabled = false;
};

struct AppConfig {
    ProductIdentity identity;
    QList<WindowConfig> windows;
    // The bundle's icon files, in order; the first is the window icon.
    QStringList iconFiles;
    QString devUrl;
    QString frontendDist;
};

// The configuration as compiled into this build.
AppConfig buildAppConfig();

} // namespace tandry::shell
