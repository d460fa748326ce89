/*
 * Drives CommandBridge the way a page would, by command name and argument map, and checks both the
 * answer and the side effects. Bridges are built for a chosen window and origin, and two places
 * show what a call did: the temporary HOME for files and the opened list for addresses. init
 * resets both before each test, so an empty home or list proves that a refused call left nothing
 * behind. Tests that may open an address attach the recorder first, which keeps the desktop's real
 * handler out of the run.
 */
#include "context/permissions.h"
#include "native/command_bridge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry::shell;

class TestCommandBridge : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    QList<QUrl> opened;

    // An empty origin means the local one from the permissions, which is what the "" in the data
    // rows below selects.
    CommandBridge makeBridge(const QString& window = "main", const QString& origin = {}) {
        const auto& permissions = Permissions::instance();
        return CommandBridge(permissions, window, origin.isEmpty() ? permissions.localOrigin() : origin);
    }
    void attachRecorder(CommandBridge& bridge) {
        // Returning true reports the address as opened, so the bridge answers as it would after a
        // successful launch.
        bridge.setUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    // The Siri log also lies below HOME, in Library/Logs, so a call that merely logged would
    // already make this false.
    bool homeIsEmpty() {
        return QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty();
    }

private slots:
    // Qt Test runs this before every test function and every data row. removeRecursively deletes
    // the folder itself as well, hence the mkpath after it.
    void init() {
        qputenv("HOME", home.path().toUtf8());
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        opened.clear();
    }

    void siriWriteStateWritesTheSnapshot() {
        auto bridge = makeBridge();
        const QVariantMap answer = bridge.invoke("siri_write_state", {{"json", R"({"v":1})"}});
        QCOMPARE(answer.value("ok").toBool(), true);
        // The home starts out empty, so the write also has to create the container folders on the
        // way.
        QFile file(home.path() + "/Library/Group Containers/" TANDRY_APP_GROUP "/siri-state.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(R"({"v":1})"));
    }

    void siriWriteStateWithoutTextArgumentDoesNothing() {
        auto bridge = makeBridge();
        // One map lacks the argument and the other holds a number; both must be refused with an
        // error that names "json", without converting 42 to text.
        for (const QVariantMap& args : {QVariantMap{}, QVariantMap{{"json", 42}}}) {
            const QVariantMap answer = bridge.invoke("siri_write_state", args);
            QCOMPARE(answer.value("ok").toBool(), false);
            QVERIFY(answer.value("error").toString().contains("json"));
        }
        QVERIFY(homeIsEmpty());
    }

    void allowedCommandsAnswer() {
        auto bridge = makeBridge();
        QCOMPARE(bridge.invoke("plugin:app|name").value("value").toString(), QString("Tandry"));
        QCOMPARE(bridge.invoke("plugin:app|version").value("value").toString(), QString("0.2.0"));
        QCOMPARE(bridge.invoke("plugin:app|framework_version").value("value").toString(),
                 QString::fromLatin1(qVersion()));
        QCOMPARE(bridge.invoke("plugin:path|basename", {{"path", "/a/b.txt"}}).value("value").toString(),
                 QString("b.txt"));
        // The joined path is also normalized: "a" and "b/../c" give "a/b/../c", and ".." cancels
        // "b".
        QCOMPARE(bridge.invoke("plugin:path|join", {{"paths", QVariantList{"a", "b/../c"}}})
                     .value("value")
                     .toString(),
                 QString("a/c"));
        attachRecorder(bridge);
        QCOMPARE(
            bridge.invoke("plugin:opener|open_url", {{"url", "https://example.com"}}).value("ok").toBool(),
            true);
        QCOMPARE(opened, QList<QUrl>{QUrl("https://example.com")});
    }

    void refusedCallsWriteAndLogNothing_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QVariantMap>("args");
        const QVariantMap json{{"json", "{}"}};
        // The first three rows use commands that are refused even for the main window and local
        // origin. The last two use siri_write_state, which is allowed there, and change just the
        // window or the origin.
        QTest::newRow("unknown command") << "main"
                                         << ""
                                         << "siri_read_state" << json;
        QTest::newRow("open_path") << "main"
                                   << ""
                                   << "plugin:opener|open_path" << QVariantMap{{"path", "/etc"}};
        QTest::newRow("shell") << "main"
                               << ""
                               << "plugin:shell|execute" << QVariantMap{};
        QTest::newRow("other window") << "popup"
                                      << ""
                                      << "siri_write_state" << json;
        QTest::newRow("other origin") << "main"
                                      << "https://evil.example"
                                      << "siri_write_state" << json;
    }
    void refusedCallsWriteAndLogNothing() {
        QFETCH(QString, window);
        QFETCH(QString, origin);
        QFETCH(QString, command);
        QFETCH(QVariantMap, args);
        auto bridge = makeBridge(window, origin);
        attachRecorder(bridge);
        const QVariantMap answer = bridge.invoke(command, args);
        QCOMPARE(answer.value("ok").toBool(), false);
        // The text names the command alone, so it is the same whether the command, the window or
        // the origin caused the refusal.
        QCOMPARE(answer.value("error").toString(), command + " not allowed");
        QVERIFY(homeIsEmpty());
        QVERIFY(opened.isEmpty());
    }

    void openerRefusesAddressesOutsideItsScope() {
        auto bridge = makeBridge();
        attachRecorder(bridge);
        // The command itself is allowed here, as allowedCommandsAnswer shows; it is the scheme of
        // each address that gets it refused.
        for (const char* url : {"file:///etc/passwd", "ftp://example.com/x", "javascript:alert(1)"})
            QCOMPARE(bridge.invoke("plugin:opener|open_url", {{"url", url}}).value("ok").toBool(), false);
        QVERIFY(opened.isEmpty());
    }

    void openExternalNormalizesThenOpens() {
        auto bridge = makeBridge();
        attachRecorder(bridge);
        bridge.openExternal("  https://example.com/a  ");
        bridge.openExternal("example.com/docs");
        bridge.openExternal("mailto:a@b");
        bridge.openExternal("ftp://example.com"); // keeps its scheme, which the opener refuses
        // Three of the four addresses arrive, in call order. The outer parentheses are needed
        // because the commas inside the braces would otherwise split the macro's arguments.
        QCOMPARE(opened, (QList<QUrl>{QUrl("https://example.com/a"), QUrl("https://example.com/docs"),
                                      QUrl("mailto:a@b")}));
    }
};

QTEST_MAIN(TestCommandBridge)
#include "test_command_bridge.moc"
