#pragma once
// The loop shared by the programs that render screens to PNG files for people to look at: every scene of a
// Scenes.qml at a desktop and a narrow size, in the light and dark themes, saved as
// "<scene>-<desktop|narrow>-<light|dark>.png". A scene that never becomes ready, a blank picture or a
// warning while rendering fails the run.
#include <QObject>
#include <QQuickItem>
#include <QQuickView>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace tandry::screenshots {

struct SceneRun {
    QString scenesQml; // the Scenes.qml file: root properties `scene`, `themeId`, the fixture's, and `ready`
    QString outputDir; // where the pictures go
    QStringList scenes;
    QObject* fixture = nullptr;
    QString fixtureProperty = QStringLiteral("client"); // the root property the fixture is handed in
    QSize desktop{1000, 720};
    QSize narrow{420, 760};
    int settleMs = 150;    // after the scene is ready, before the picture, for rows and icons to settle
    QString picturePrefix; // before each picture's name

    // Runs once before a scene's pictures (a setting the scene needs, say).
    std::function<void(const QString& scene)> beforeScene;
    // For a program that shows a screen itself rather than through a Scenes.qml: sets the view up for a scene
    // in a theme, its source included.
    std::function<void(QQuickView& view, const QString& scene, const QString& theme)> load;
    // Whether the scene can be pictured (by default, the root's `ready`).
    std::function<bool(QQuickItem* root, const QString& scene)> ready;
    // Runs once the scene is ready, before it settles.
    std::function<void(QQuickItem* root, const QString& scene)> beforePicture;
};

// Before anything else of the program: the Basic style, and every warning from here on counted.
void prepare();

// The run's exit status when the stand-in server is not running: no pictures, and no failure.
int skipWithoutStandIn();

// Renders every scene; the program's exit status.
int renderScenes(const SceneRun& run);

} // namespace tandry::screenshots
