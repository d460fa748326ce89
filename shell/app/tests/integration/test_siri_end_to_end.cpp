// The snapshot the program writes is all the Siri runner needs: with HOME pointed at a temporary folder it
// lists the account's live session and sends it a message the companion opens with the session's key.
#include "app/client_root.h"
#include "connection/server_address.h"
#include "connection/token_storage.h"
#include "native/siri_state.h"
#include "standin.h"
#include "stored_credentials.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using tandry::testing::StandIn;
using tandry::testing::storeCredentials;

namespace {

// Blocks this thread without running its event loop until the runner exits, so the shell in this
// process handles no events meanwhile. An empty object comes back when the runner fails to start,
// exceeds 30 seconds or prints something other than a JSON object.
QJsonObject runSiri(const QString& home, const QStringList& arguments) {
    QProcess runner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    runner.setProcessEnvironment(environment);
    runner.start(TANDRY_SIRI_RUNNER, arguments);
    if (!runner.waitForFinished(30000))
        return {};
    return QJsonDocument::fromJson(runner.readAllStandardOutput()).object();
}

} // namespace

class TestSiriEndToEnd : public QObject {
    Q_OBJECT
    StandIn standIn;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    void listAndTellFromTheSnapshotAlone() {
        QTemporaryDir data;
        QTemporaryDir home;
        // Built under the temporary home so that the folder the bridge writes to lies beneath the
        // HOME handed to the runner.
        const QString container = home.path() + "/Library/Group Containers/" + TANDRY_APP_GROUP;
        QVERIFY(QDir().mkpath(container));

        const StandIn::Account account = standIn.createAccount();
        const QString base = "/control/accounts/" + account.id;
        const QString sessionId =
            standIn
                .control("POST", base + "/sessions",
                         QJsonObject{{"metadata", QJsonObject{{"path", "/srv/billing"}}}})
                .toObject()
                .value("id")
                .toString();
        QVERIFY(!sessionId.isEmpty());
        // Address and credentials go into the data folder before ClientRoot is constructed on that
        // same folder; waitFor holds the test until the storing coroutine has finished.
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(storeCredentials(data.path(), AuthCredentials{account.token, account.secret}));

        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.startSiriBridge(
            [container](const QString& json) { return shell::writeSiriState(json, container); });
        root.start();
        const QString file = container + "/siri-state.json";
        // Gives -1 while the file cannot be opened, and 0 when it holds no sessions or does not
        // parse, so the wait below keeps polling in both cases.
        const auto sessionsInFile = [&file] {
            QFile snapshot(file);
            if (!snapshot.open(QIODevice::ReadOnly))
                return -1;
            return int(QJsonDocument::fromJson(snapshot.readAll())["sessions"].toArray().size());
        };
        // The retry macro runs the event loop between attempts, which lets the shell make
        // progress. The runner must not start before the snapshot lists the session.
        QTRY_COMPARE_WITH_TIMEOUT(sessionsInFile(), 1, 15000);

        const QJsonObject listed = runSiri(home.path(), {"list"});
        const QJsonArray names = listed.value("value").toArray();
        QCOMPARE(names.size(), 1);
        QVERIFY2(names.at(0).toString().startsWith("billing: "), QJsonDocument(listed).toJson().constData());

        const QString text = "Ship the invoice fix";
        const QJsonObject told = runSiri(home.path(), {"tell", "--session", sessionId, "--message", text});
        QVERIFY2(!told.contains("error"), QJsonDocument(told).toJson().constData());

        // The companion opened the message with the session's key.
        const auto received = [&] {
            const QJsonArray sessions = standIn.control("GET", base + "/state")
                                            .toObject()["companion"]
                                            .toObject()["sessions"]
                                            .toArray();
            for (const QJsonValue& session : sessions) {
                if (session["id"].toString() == sessionId)
                    return QString::fromUtf8(QJsonDocument(session["received"].toArray()).toJson());
            }
            return QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(received().contains(text), 10000);
    }
};

QTEST_GUILESS_MAIN(TestSiriEndToEnd)
#include "test_siri_end_to_end.moc"
