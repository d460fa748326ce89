// The floor of the program's start: a bare Qt Quick window, started as its own process, that says when its
// first frame is drawn.
#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(1280, 800);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [] {
        static bool once = false;
        if (once)
            return;
        once = true;
        std::fprintf(stderr, "bare: first frame\n");
        std::fflush(stderr);
    });
    window.show();
    return app.exec();
}
