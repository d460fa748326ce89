// The program with a window that cannot be created (its root view is missing), so tests can watch that
// start-up failure of the real binary.
#include "app/run.h"

int main(int argc, char** argv) {
    return tandry::shell::run(argc, argv, [] {
        auto context = tandry::shell::buildApplicationContext();
        context->config.windows.first().rootView = QStringLiteral("qrc:/qt/qml/Tandry/Shell/Missing.qml");
        return context;
    });
}
