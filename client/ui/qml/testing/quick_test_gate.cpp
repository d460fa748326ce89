#include "quick_test_gate.h"

#include "loopback_network.h"

#include <QFile>
#include <QMutex>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace tandry::testing {

// A test machine's runtime folder, the offscreen platform's missing window features, a list whose rows are
// reset while it builds one ahead in the background, the font engine meeting a script that the machine's
// fonts do not shape (a language's own name in its script), a video's sound finding no sound server on a
// machine without one, and Qt WebEngine's QML module registering its request types as it loads and finding no
// OpenGL on the offscreen platform (it then draws in software).
bool isHarmlessWarning(const QString& message) {
    static const QRegularExpression pattern(QStringLiteral(
        "QStandardPaths: |This plugin does not support |DelegateModel::cancel: index out range|"
        "OpenType support missing for |PulseAudioService: pa_context_connect\\(\\) failed|"
        "(qt\\.multimedia\\.player: )?Warning: \"Failed to connect: Connection refused\"|"
        "QWebEngine\\w+ is neither a QObject, nor default- and copy-constructible|"
        "No suitable graphics backend found"));
    return pattern.match(message).hasMatch();
}

namespace {

QMutex seenMutex;
QStringList seen;
QtMessageHandler previousHandler = nullptr;

// Sees the warnings printed while Qt Test is not logging: before the first test case and between files.
void recordWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !isHarmlessWarning(message)) {
        const QMutexLocker lock(&seenMutex);
        seen.append(message);
    }
    previousHandler(type, context, message);
}

// The warnings Qt Test logged while it ran the tests (an ignored one is not logged).
QStringList loggedWarnings(const QString& path) {
    QFile file(path);
    QStringList found;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("the test log %1 could not be read").arg(path)};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if ((line.startsWith(QLatin1String("QWARN")) || line.startsWith(QLatin1String("QCRITICAL"))) &&
            !isHarmlessWarning(line))
            found.append(line);
    }
    return found;
}

} // namespace

int runQuickTests(int argc, char** argv, const char* name, const char* sourceDir, QObject* setup) {
    previousHandler = qInstallMessageHandler(recordWarning);
    // Qt Test takes the messages over while it logs and passes none on: a second log in a file keeps them.
    const QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("log.txt"));
    std::vector<QByteArray> args(argv, argv + argc);
    bool logged = false;
    for (const QByteArray& arg : args)
        logged = logged || arg == "-o";
    if (!logged) {
        args.emplace_back("-o");
        args.emplace_back("-,txt");
    }
    args.emplace_back("-o");
    args.push_back(QFile::encodeName(logPath) + ",txt");
    std::vector<char*> pointers;
    for (QByteArray& arg : args)
        pointers.push_back(arg.data());
    const int result =
        quick_test_main_with_setup(int(pointers.size()), pointers.data(), name, sourceDir, setup);
    qInstallMessageHandler(previousHandler);

    QStringList warnings = loggedWarnings(logPath);
    {
        const QMutexLocker lock(&seenMutex);
        warnings += seen;
    }
    if (warnings.isEmpty())
        return result;
    std::fprintf(stderr, "FAIL!  : %s printed %d warnings; each is a fault to mend:\n", name,
                 int(warnings.size()));
    for (const QString& warning : warnings)
        std::fprintf(stderr, "    %s\n", qPrintable(warning));
    return result != 0 ? result : 1;
}

void prepareTestEngine(QQmlEngine& engine) {
    // One factory per factory it follows (the UI kit's, once its context is installed), kept for the
    // program's life: engines do not own their factories.
    static std::map<QQmlNetworkAccessManagerFactory*, std::unique_ptr<LoopbackOnlyNetworkFactory>> factories;
    QQmlNetworkAccessManagerFactory* current = engine.networkAccessManagerFactory();
    if (!dynamic_cast<LoopbackOnlyNetworkFactory*>(current)) {
        auto& factory = factories[current];
        if (!factory)
            factory = std::make_unique<LoopbackOnlyNetworkFactory>(current);
        engine.setNetworkAccessManagerFactory(factory.get());
    }
    if (qEnvironmentVariableIsSet("TANDRY_TEST_INJECT_WARNING"))
        qWarning("An injected warning: the program must fail on it");
}

} // namespace tandry::testing
