#include "connection/http.h"
#include "support/silent_server.h"
#include "timednetworkfactory.h"
#include "uisetup.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

using namespace tandry;
using tandry::testing::SilentServer;

class TimedNetworkTest : public QObject {
    Q_OBJECT

private slots:
    // What the engine's image loads go through gives up on a server that never answers.
    void aManagerOfTheFactoryTimesOutOnASilentServer() {
        SilentServer server;
        TimedNetworkAccessManagerFactory factory(200); // stands in for the ordinary 30 s
        QObject owner;
        QNetworkAccessManager* manager = factory.create(&owner);
        QCOMPARE(manager->parent(), &owner);
        std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(server.url("/avatar.png"))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
        QCOMPARE(server.accepted(), 1);
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    }

    // Every engine the kit sets up (the program's, each screen test's) gets the client's policy.
    void anEngineSetUpForTheKitHasTheClientsTimeLimit() {
        QQmlEngine engine;
        setUpUiEngine(engine);
        const auto* factory =
            dynamic_cast<const TimedNetworkAccessManagerFactory*>(engine.networkAccessManagerFactory());
        QVERIFY(factory);
        QCOMPARE(factory->timeoutMs(), kHttpTimeoutMs);
        QNetworkAccessManager* manager = engine.networkAccessManager();
        QCOMPARE(manager->transferTimeout(), kHttpTimeoutMs);
        QCOMPARE(manager->redirectPolicy(), QNetworkRequest::NoLessSafeRedirectPolicy);
    }
};

QTEST_MAIN(TimedNetworkTest)
#include "test_timed_network.moc"
