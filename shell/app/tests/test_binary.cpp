#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Writes `value` as the JSON file `name` of `folder`, readable by its owner only, as the program keeps them.
bool writePrivateJson(const QString& folder, const QString& name, const QJsonObject& value) {
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(folder + "/" + name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(QJsonDocument(value).toJson()) > 0;
}

} // namespace

// Runs the real program with its own HOME and socket folder, so that tests in parallel never meet.
class TestBinary : public QObject {
    Q_OBJECT
    QTemporaryDir home;

    void prepare(QProcess& process, const QString& program, const QStringList& arguments = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("TMPDIR", home.path());
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DBUS_SESSION_BUS_ADDRESS"); // never the real keychain of whoever runs the tests
        process.setProcessEnvironment(env);
        process.setProgram(program);
        process.setArguments(arguments);
    }
    QString siriLog() {
        QFile file(home.path() + "/Library/Logs/Tandry/siri.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void startsProbesAndEndsCleanly() {
        QProcess program;
        prepare(program, TANDRY_BINARY);
        program.start();
        QVERIFY(program.waitForStarted());
        // The probe runs once the window exists.
        QTRY_VERIFY_WITH_TIMEOUT(siriLog().contains("group-folder probe -> Ok("), 20000);

        // A second launch hands its link to the running program and leaves at once.
        QProcess second;
        prepare(second, TANDRY_BINARY, {"tandry://session/abc"});
        second.start();
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);

        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.readAllStandardError().contains("link opens route /session/abc"));
    }

    void failedContextExitsWith101() {
        QProcess program;
        prepare(program, TANDRY_FAILING_BINARY);
        program.start();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 101);
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(errors.contains("the generated application context failed during creation"),
                 qPrintable(errors));
        QVERIFY(errors.contains("the embedded asset table is missing"));
    }

    void aWindowThatCannotBeCreatedExitsWith101() {
        const QString logBefore = siriLog();
        QProcess program;
        prepare(program, TANDRY_FAILING_WINDOW_BINARY);
        program.start();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 101);
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(errors.contains("the main window could not be created"), qPrintable(errors));
        // The set-up hook never ran: no probe line.
        QCOMPARE(siriLog(), logBefore);
    }

    void anUnavailablePlatformExitsWith101() {
        QProcess program;
        prepare(program, TANDRY_BINARY);
        QProcessEnvironment env = program.processEnvironment();
        env.insert("QT_QPA_PLATFORM", "no-such-platform");
        program.setProcessEnvironment(env);
        program.start();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit); // not an abort
        QCOMPARE(program.exitCode(), 101);
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(errors.contains("running the application failed: ") && errors.contains("platform plugin"),
                 qPrintable(errors));
    }

    // With an account stored, the window is made once the start-up has read it: its first frame is already
    // the signed-in view, not a start screen replaced a moment later. (The account's server refuses every
    // connection; reading the account does not wait for it.)
    void theFirstFrameShowsTheStoredAccount() {
        const QTemporaryDir data;
        const QString folder = data.path() + "/Tandry";
        QVERIFY(
            writePrivateJson(folder, "server-config.json", {{"custom-server-url", "http://127.0.0.1:9"}}));
        const QByteArray payload =
            QJsonDocument(QJsonObject{{"sub", "account-1"}}).toJson(QJsonDocument::Compact);
        const QString token = "e30." +
                              QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding |
                                                                   QByteArray::OmitTrailingEquals)) +
                              ".c2lnbmF0dXJl";
        const QString secret = QString::fromLatin1(
            QByteArray(32, 7).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        QVERIFY(writePrivateJson(folder, "auth_credentials.json", {{"token", token}, {"secret", secret}}));

        QProcess program;
        prepare(program, TANDRY_BINARY);
        QProcessEnvironment env = program.processEnvironment();
        env.insert("XDG_DATA_HOME", data.path());
        env.insert("TANDRY_REPORT_READY", "1");
        program.setProcessEnvironment(env);
        program.start();
        QVERIFY(program.waitForStarted());
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT(
            (errors += program.readAllStandardError()).contains("tandry: main view shown"), 20000);
        QVERIFY2(errors.contains("tandry: first frame: signed in\n"), errors.constData());
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
    }

    void signInReadsTheSecretFromStandardInputOnly() {
        // A secret on the command line would be readable by every user from the process table.
        QProcess onCommandLine;
        prepare(onCommandLine, TANDRY_SIGN_IN, {"--server", "http://127.0.0.1:9", "--secret", "x"});
        onCommandLine.start();
        QVERIFY(onCommandLine.waitForFinished(20000));
        QVERIFY(onCommandLine.exitCode() != 0);
        QVERIFY(onCommandLine.readAllStandardError().contains("secret"));

        // What arrives on standard input is the secret: a short one is refused before any network call.
        QProcess onInput;
        prepare(onInput, TANDRY_SIGN_IN, {"--server", "http://127.0.0.1:9"});
        onInput.start();
        QVERIFY(onInput.waitForStarted());
        onInput.write("c2hvcnQ\n");
        onInput.closeWriteChannel();
        QVERIFY(onInput.waitForFinished(20000));
        QCOMPARE(onInput.exitCode(), 2);
        QVERIFY(onInput.readAllStandardError().contains("the secret must be 32 bytes"));
    }

    // An instance name that could point anywhere else is refused by both programs before they store or
    // read anything.
    void aBadInstanceNameIsRefused() {
        QProcess signIn;
        prepare(signIn, TANDRY_SIGN_IN, {"--server", "http://127.0.0.1:9"});
        QProcessEnvironment env = signIn.processEnvironment();
        env.insert("TANDRY_INSTANCE", "../own");
        signIn.setProcessEnvironment(env);
        signIn.start();
        QVERIFY(signIn.waitForStarted());
        signIn.write(QByteArray(43, 'A') + "\n"); // 32 bytes in base64url
        signIn.closeWriteChannel();
        QVERIFY(signIn.waitForFinished(20000));
        QCOMPARE(signIn.exitCode(), 2);
        QVERIFY(signIn.readAllStandardError().contains("TANDRY_INSTANCE"));

        QProcess program;
        prepare(program, TANDRY_BINARY);
        program.setProcessEnvironment(env);
        program.start();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(program.readAllStandardError().contains("TANDRY_INSTANCE"));
    }
};

QTEST_GUILESS_MAIN(TestBinary)
#include "test_binary.moc"
