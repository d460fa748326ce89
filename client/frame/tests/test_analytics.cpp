/*
 * Checks the analytics client against a small HTTP server on the loopback interface, so that
 * requests are judged as they arrive on the wire. CaptureEndpoint parses just enough HTTP to
 * collect request lines and JSON bodies, and the tests compare these with the calls they made. The
 * cases cover a client without full configuration, the order and content of sent events up to an
 * opt-out, and the mapping from route patterns to screen names.
 */
#include "frame/analytics.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace tandry::frame;

namespace {

// A stand-in capture endpoint: records each request's body and answers 200.
class CaptureEndpoint : public QObject {
    Q_OBJECT
public:
    CaptureEndpoint() {
        // No port is given, so the system picks a free one and url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            auto* buffer = new QByteArray;
            // A request can arrive in several pieces, so the bytes are gathered until both the
            // blank line after the headers and the announced body length are there.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const auto headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                // Lower-casing a copy of the headers makes the search ignore case; the body is
                // later cut from the untouched buffer.
                const QByteArray head = buffer->left(headerEnd).toLower();
                const auto at = head.indexOf("content-length:");
                // 15 is the length of "content-length:", so "content-length: 42" yields 42.
                // Without that header the length is 0.
                const int length =
                    at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toInt();
                // The 4 covers the "\r\n\r\n" between headers and body.
                if (buffer->size() < headerEnd + 4 + length)
                    return;
                requests << QJsonDocument::fromJson(buffer->mid(headerEnd + 4, length)).object();
                paths << buffer->left(buffer->indexOf("\r\n"));
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
                socket->disconnectFromHost();
                delete buffer;
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QList<QJsonObject> requests;
    QList<QByteArray> paths;

private:
    QTcpServer m_server;
};

} // namespace

class TestAnalytics : public QObject {
    Q_OBJECT
private slots:
    void nothingLeavesWithoutKeyAndHost_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("host");
        QTest::newRow("no key") << ""
                                << "http://127.0.0.1:9";
        QTest::newRow("no host") << "phc_key"
                                 << "";
    }
    void nothingLeavesWithoutKeyAndHost() {
        QFETCH(QString, key);
        QFETCH(QString, host);
        QNetworkAccessManager network;
        Analytics analytics({key, host}, &network);
        QSignalSpy sent(&analytics, &Analytics::sent);
        analytics.identify("anon");
        analytics.capture("account_created");
        analytics.screen("/session/<id>");
        analytics.reset();
        QVERIFY(!analytics.enabled());
        QCOMPARE(sent.count(), 0);
    }

    void eventsReachTheConfiguredHostUnlessOptedOut() {
        CaptureEndpoint endpoint;
        QNetworkAccessManager network;
        bool optedOut = false;
        // The lambda captures the flag by reference, so setting it later affects the same client.
        Analytics analytics({"phc_key", endpoint.url()}, &network, [&] { return optedOut; });
        analytics.identify("anon-1");
        analytics.capture("account_created");
        analytics.capture("permission_response", {{"allowed", true}});
        analytics.screen("/session/<id>");
        optedOut = true;
        analytics.capture("message_sent");
        // Sending is asynchronous, hence the polling. The four are the identify, two captures and
        // the screen; "message_sent" comes after the opt-out.
        QTRY_COMPARE(endpoint.requests.size(), 4);
        QVERIFY(endpoint.paths.first().startsWith("POST /capture/"));
        QStringList events;
        for (const QJsonObject& request : endpoint.requests) {
            events << request.value("event").toString();
            QCOMPARE(request.value("api_key").toString(), QString("phc_key"));
            QCOMPARE(request.value("distinct_id").toString(), QString("anon-1"));
        }
        QCOMPARE(events, (QStringList{"$identify", "account_created", "permission_response", "$screen"}));
        QCOMPARE(endpoint.requests[2].value("properties").toObject().value("allowed").toBool(), true);
        QCOMPARE(endpoint.requests[3].value("properties").toObject().value("$screen_name").toString(),
                 QString("session/[id]"));
        // The sends end before their network manager does (its end would leave them waiting for good).
        QTRY_VERIFY(network.findChildren<QNetworkReply*>().isEmpty());
    }

    // The expected names drop the leading slash, write <id> as [id], leave out a segment in
    // parentheses such as (app), and call the root "index".
    void screenNames() {
        QCOMPARE(Analytics::screenName("/"), QString("index"));
        QCOMPARE(Analytics::screenName("/session/<id>"), QString("session/[id]"));
        QCOMPARE(Analytics::screenName("/session/<id>/message/<messageId>"),
                 QString("session/[id]/message/[messageId]"));
        QCOMPARE(Analytics::screenName("/(app)/settings"), QString("settings"));
    }
};

QTEST_GUILESS_MAIN(TestAnalytics)
#include "test_analytics.moc"
