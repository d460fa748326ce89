// A second floor for the program's start: the smallest Qt Quick Controls program — a QML engine loading an
// ApplicationWindow with one label — started as its own process, saying when its first frame is drawn. The
// bare window shows what the platform costs; this one adds what any QML program with controls pays before its
// own code runs.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

namespace {

constexpr char kWindow[] = R"(
import QtQuick
import QtQuick.Controls.Basic
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    Label { anchors.centerIn: parent; text: "Tandry" }
}
)";

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [](QObject* object, const QUrl&) {
        auto* window = qobject_cast<QQuickWindow*>(object);
        if (!window) {
            std::fprintf(stderr, "controls: no window\n");
            QCoreApplication::exit(1);
            return;
        }
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
            static bool once = false;
            if (once)
                return;
            once = true;
            std::fprintf(stderr, "controls: first frame\n");
            std::fflush(stderr);
        });
    });
    engine.loadData(kWindow);
    return app.exec();
}
