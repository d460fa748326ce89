#include "agents/openclaw_client.h"
#include "connection/limits.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace tandry;
using namespace tandry::agents;

namespace {

// A loopback OpenClaw gateway that answers the connect request with hello-ok and then sends `answer`; with
// `early`, it sends `answer` as soon as the connection opens instead.
class Gateway {
public:
    Gateway(QString answer, bool early)
        : m_answer(std::move(answer)) {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this, early] {
            QWebSocket* socket = m_server.nextPendingConnection();
            socket->setParent(&m_server);
            if (early)
                return (void)socket->sendTextMessage(m_answer);
            QObject::connect(
                socket, &QWebSocket::textMessageReceived, socket, [this, socket](const QString& text) {
                    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
                    const QString method = frame.value("method").toString();
                    m_methods.append(method);
                    if (method == u"connect")
                        socket->sendTextMessage(QString::fromUtf8(
                            QJsonDocument(QJsonObject{{"type", "res"},
                                                      {"id", frame.value("id")},
                                                      {"ok", true},
                                                      {"payload", QJsonObject{{"type", "hello-ok"}}}})
                                .toJson(QJsonDocument::Compact)));
                    else if (method == u"chat.send")
                        socket->sendTextMessage(m_answer);
                });
        });
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort()); }
    QStringList methods() const { return m_methods; }

private:
    QWebSocketServer m_server{QStringLiteral("gateway"), QWebSocketServer::NonSecureMode};
    QString m_answer;
    QStringList m_methods;
};

} // namespace

// The OpenClaw exchange over a real connection.
class TestOpenClawClient : public QObject {
    Q_OBJECT

private slots:
    // A gateway message past the limit ends the exchange with a clear error: a failure once the gateway had
    // the message, and a message not delivered (which the server may still carry) before that.
    void aMessagePastTheLimitIsRefused_data() {
        QTest::addColumn<bool>("early");
        QTest::addColumn<int>("kind");
        QTest::newRow("after chat.send") << false << int(DirectOutcome::Kind::Failed);
        QTest::newRow("before chat.send") << true << int(DirectOutcome::Kind::NotDelivered);
    }
    void aMessagePastTheLimitIsRefused() {
        QFETCH(bool, early);
        QFETCH(int, kind);
        const QString huge =
            QStringLiteral("{\"type\":\"event\",\"event\":\"agent\",\"payload\":{\"text\":\"%1\"}}")
                .arg(QString(limits::kAgentAnswer, u'x'));
        Gateway gateway(huge, early);
        OpenClawLimits timing;
        timing.connectDelayMs = 10;
        const DirectOutcome outcome = QCoro::waitFor(sendOpenClawMessage(gateway.url(), "hello", {}, timing));
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.error, QString("A message larger than 64 MB was refused"));
        QVERIFY(!outcome.reply);
        if (!early)
            QCOMPARE(gateway.methods(), (QStringList{"connect", "chat.send"}));
    }
};

QTEST_GUILESS_MAIN(TestOpenClawClient)
#include "test_openclaw_client.moc"
