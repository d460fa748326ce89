/*
 * Tests the server check without a server of its own. The welcome text is tried directly on byte
 * arrays, refused addresses are run through a network manager that counts requests, and an
 * unreachable address goes through a plain one. Each check is a coroutine, which QCoro::waitFor
 * drives to its end inside the test.
 */
#include "account/server_check.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace tandry;

namespace {

// Counts what would leave the machine.
class CountingNetwork : public QNetworkAccessManager {
public:
    int requests = 0;

protected:
    // QNetworkAccessManager sends its requests through this virtual function, so counting here
    // catches any method checkServer() might use. The call is still passed on, so a request that
    // slips through behaves normally.
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
        ++requests;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

} // namespace

class TestServerCheck : public QObject {
    Q_OBJECT

private slots:
    // The root page must name this system's server in one of its two forms.
    void welcomeTexts_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("tandry") << QByteArray("Welcome to Tandry Server!") << true;
        QTest::newRow("sunvel") << QByteArray("Welcome to Sunvel Server!") << true;
        QTest::newRow("inside a longer page") << QByteArray("<h1>Welcome to Tandry Server!</h1>\nv2") << true;
        // Differs from the accepted text by the missing exclamation mark alone, which pins down
        // that the mark is part of the match.
        QTest::newRow("without the mark") << QByteArray("Welcome to Tandry Server") << false;
        QTest::newRow("other case") << QByteArray("welcome to tandry server!") << false;
        QTest::newRow("some other server") << QByteArray("It works!") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void welcomeTexts() {
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QCOMPARE(isWelcomePage(body), accepted);
    }

    // An address the validation refuses never reaches the network.
    void refusedBeforeAnyRequest_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");
        QTest::newRow("ftp") << "ftp://files.example.com"
                             << "Server URL must use HTTP or HTTPS protocol";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "Server URL must use HTTP or HTTPS protocol";
        QTest::newRow("no scheme") << "example.com"
                                   << "Invalid URL format";
        // Three spaces are trimmed to an empty string before validation, so the message is the one
        // for an empty address.
        QTest::newRow("blank") << "   "
                               << "Server URL cannot be empty";
    }
    void refusedBeforeAnyRequest() {
        QFETCH(QString, url);
        QFETCH(QString, error);
        CountingNetwork network;
        const ServerCheck check = QCoro::waitFor(checkServer(&network, url));
        QVERIFY(!check.usable);
        QCOMPARE(check.errorKey, QString("errors.invalidFormat"));
        // The key is the same for every refused address; the validation's own text is what tells
        // the cases apart.
        QCOMPARE(check.errorText, error);
        // The count is the real point of the test: a refusal that came after a request would pass
        // the checks above.
        QCOMPARE(network.requests, 0);
    }

    void aServerThatCannotBeReachedIsReportedSo() {
        QNetworkAccessManager network;
        // Port 1 on loopback: nothing listens there.
        const ServerCheck check = QCoro::waitFor(checkServer(&network, "http://127.0.0.1:1"));
        QVERIFY(!check.usable);
        // The failed connection must come back as a value. An exception leaving checkServer()
        // would surface in waitFor instead.
        QCOMPARE(check.errorKey, QString("server.failedToConnectToServer"));
    }
};

QTEST_GUILESS_MAIN(TestServerCheck)
#include "test_server_check.moc"
