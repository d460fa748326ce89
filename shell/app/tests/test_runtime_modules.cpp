#include "app/shell_window.h"
#include "ui/layout.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <memory>

using namespace tandry::shell;

// Every QML module the program's files import, and every dialog it can open, must load from what the install
// script installs: a module missing at run time is a user's crash (Qt's own file dialog aborts the program
// when a module it imports is not there), so it fails here instead.
namespace {

QStringList qmlFilesOfTheRepository() {
    QStringList files;
    const QString root = QStringLiteral(TANDRY_SOURCE_DIR);
    QDirIterator it(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    static const QRegularExpression skipped(QStringLiteral("/(build|node_modules|\\.git)/"));
    while (it.hasNext()) {
        const QString path = it.next();
        if (!skipped.match(path.mid(root.size())).hasMatch())
            files << path;
    }
    return files;
}

QString textOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The modules a QML file imports by name (not the program's own, which are compiled in).
QSet<QString> importsOf(const QString& qml) {
    static const QRegularExpression importLine(QStringLiteral("^\\s*import\\s+([A-Za-z][\\w.]*)"),
                                               QRegularExpression::MultilineOption);
    // An import in a comment (Qt's own files quote them in their documentation) loads nothing.
    static const QRegularExpression blockComment(QStringLiteral("/\\*.*?\\*/"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    QSet<QString> modules;
    auto matches = importLine.globalMatch(QString(qml).remove(blockComment));
    while (matches.hasNext()) {
        const QString module = matches.next().captured(1);
        if (!module.startsWith(QLatin1String("Tandry")))
            modules.insert(module);
    }
    return modules;
}

// The packages the install script installs (scripts/packages.d/*.txt, "#" starts a comment).
QSet<QString> installedByTheScript() {
    QSet<QString> packages;
    QDirIterator it(QStringLiteral(TANDRY_SOURCE_DIR "/scripts/packages.d"), {QStringLiteral("*.txt")},
                    QDir::Files);
    while (it.hasNext()) {
        for (QString line : textOf(it.next()).split(QLatin1Char('\n'))) {
            line = line.section(QLatin1Char('#'), 0, 0).trimmed();
            if (!line.isEmpty())
                packages.insert(line);
        }
    }
    return packages;
}

// The QML plugin libraries this process has loaded, by path.
QStringList loadedQmlPlugins() {
    const QString qmlDir = QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QLatin1Char('/');
    QSet<QString> paths;
    for (const QString& line : textOf(QStringLiteral("/proc/self/maps")).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(qmlDir);
        if (at >= 0)
            paths.insert(line.mid(at).trimmed());
    }
    QStringList sorted(paths.begin(), paths.end());
    sorted.sort();
    return sorted;
}

QStringList warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << message;
}

} // namespace

class TestRuntimeModules : public QObject {
    Q_OBJECT
    std::unique_ptr<ApplicationContext> context;
    tandry::FixedThemeSettings themeSettings{"light"};
    RootStatus status;
    QStringList files;

private slots:
    void initTestCase() {
        context = buildApplicationContext();
        files = qmlFilesOfTheRepository();
        QVERIFY2(files.size() > 20, "the repository's QML files were not found");
    }

    void everyImportedModuleLoads() {
        QSet<QString> modules;
        for (const QString& file : std::as_const(files))
            modules.unite(importsOf(textOf(file)));
        QVERIFY(modules.contains("QtQuick.Dialogs"));
        // The dialogs' own implementation, which Qt imports only when a dialog opens.
        modules.insert(QStringLiteral("QtQuick.Dialogs.quickimpl"));

        ShellWindow shell(*context, themeSettings, status);
        QVERIFY(shell.create());
        QQmlEngine* engine = qmlEngine(shell.mainWindow());
        QStringList failures;
        QSet<QString> tried;
        // What Qt's own modules import in turn, from the QML files they carry (those of the program's style,
        // as a "+Style" variant is used only under that style), until nothing new turns up.
        while (tried != modules) {
            for (const QString& module : modules - tried) {
                tried.insert(module);
                QQmlComponent component(engine);
                component.setData(("import " + module + "\nimport QtQuick\nQtObject {}").toUtf8(),
                                  QUrl("qrc:/module-probe.qml"));
                if (!component.isReady())
                    failures << module + ": " + component.errorString().trimmed();
            }
            QDirIterator it(QStringLiteral(":/qt-project.org/imports"), {QStringLiteral("*.qml")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (!path.contains(QLatin1String("/+")))
                    modules.unite(importsOf(textOf(path)));
            }
        }
        QVERIFY(modules.contains("Qt.labs.folderlistmodel")); // the file dialog's own list of files
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }

    // Each kind of dialog the program's files declare opens, in the program's window, with its controls.
    void everyDialogOpens() {
        static const QRegularExpression declared(
            QStringLiteral("\\b(FileDialog|FolderDialog|MessageDialog|ColorDialog|FontDialog)\\s*\\{"));
        QSet<QString> kinds;
        for (const QString& file : std::as_const(files)) {
            if (file.contains(QLatin1String("/quicktests/")))
                continue;
            auto matches = declared.globalMatch(textOf(file));
            while (matches.hasNext())
                kinds.insert(matches.next().captured(1));
        }
        QVERIFY(kinds.contains("FileDialog")); // the composer's attachments, the image viewer's save

        ShellWindow shell(*context, themeSettings, status);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QStringList openings;
        for (const QString& kind : kinds) {
            openings << kind;
            if (kind == "FileDialog")
                openings << "FileDialog { fileMode: FileDialog.OpenFiles }"
                         << "FileDialog { fileMode: FileDialog.SaveFile }";
        }
        for (const QString& opening : openings) {
            const QString source = opening.contains('{') ? opening : opening + " {}";
            QQmlComponent component(qmlEngine(window));
            component.setData(("import QtQuick\nimport QtQuick.Dialogs\n" + source).toUtf8(),
                              QUrl("qrc:/dialog.qml"));
            QVERIFY2(component.isReady(), qPrintable(opening + ": " + component.errorString()));
            warnings.clear();
            const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
            std::unique_ptr<QObject> dialog(component.beginCreate(qmlContext(window->contentItem())));
            dialog->setProperty("parentWindow", QVariant::fromValue(static_cast<QWindow*>(window)));
            component.completeCreate();
            QMetaObject::invokeMethod(dialog.get(), "open");
            const bool shown = QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, 5000);
            QTest::qWait(50); // the dialog's contents are built as it shows
            QMetaObject::invokeMethod(dialog.get(), "reject");
            qInstallMessageHandler(previous);
            QVERIFY2(shown, qPrintable(opening + " did not open: " + warnings.join('\n')));
            QVERIFY2(warnings.isEmpty(), qPrintable(opening + ":\n" + warnings.join('\n')));
        }
    }

    // The colour emoji face every face falls back to is there, and comes from a package the install script
    // names: without it emoji are empty boxes.
    void theEmojiFaceComesFromTheScriptsPackages() {
        const QString family = QString::fromLatin1(tandry::kEmojiFamily);
        QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family + " is not installed"));
        QProcess match;
        match.start(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}"), family});
        QVERIFY(match.waitForFinished());
        const QString file = QString::fromUtf8(match.readAllStandardOutput()).trimmed();
        QVERIFY2(!file.isEmpty(), "fontconfig names no file for the emoji face");
        QProcess owner;
        owner.start(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), file});
        if (!owner.waitForStarted())
            QSKIP("no dpkg-query: the packages cannot be told apart here");
        QVERIFY(owner.waitForFinished());
        QCOMPARE(owner.exitCode(), 0);
        const QString package = QString::fromUtf8(owner.readAllStandardOutput()).section(':', 0, 0).trimmed();
        QVERIFY2(installedByTheScript().contains(package),
                 qPrintable(package + " (" + file + ") is not installed by scripts/packages.d"));
    }

    // What the program loads at run time comes from packages the install script names, not from whatever else
    // a developer's machine has. Runs after the two above, whose modules this process has loaded by now.
    void loadedModulesComeFromTheScriptsPackages() {
        QProcess probe;
        probe.start(QStringLiteral("dpkg-query"), {QStringLiteral("--version")});
        if (!probe.waitForFinished() || probe.exitCode() != 0)
            QSKIP("no dpkg-query: the packages cannot be told apart here");
        const QSet<QString> script = installedByTheScript();
        QStringList outside;
        const QStringList plugins = loadedQmlPlugins();
        QVERIFY(!plugins.isEmpty());
        for (const QString& plugin : plugins) {
            QProcess owner;
            owner.start(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), plugin});
            QVERIFY(owner.waitForFinished());
            if (owner.exitCode() != 0)
                continue; // not from a package (a local Qt): nothing to tell
            const QString package =
                QString::fromUtf8(owner.readAllStandardOutput()).section(':', 0, 0).trimmed();
            if (!script.contains(package))
                outside << package + " (" + plugin + ")";
        }
        QVERIFY2(outside.isEmpty(),
                 qPrintable("not installed by scripts/packages.d:\n" + outside.join('\n')));
    }
};

QTEST_MAIN(TestRuntimeModules)
#include "test_runtime_modules.moc"
