/*
 * Runs a real WebSocketConversation against a small server on the local machine that answers every
 * connection with one oversized message. The conversation must report a single failure with a
 * readable text and must not also report a normal disconnect.
 */
#include "connection/limits.h"
#include "voice/websocket_conversation.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace tandry;
using namespace tandry::voice;

// The voice conversation's WebSocket against a loopback voice service.
class WebSocketConversationTest : public QObject {
    Q_OBJECT

private slots:
    // A message past the conversation's limit ends it with a clear failure instead of growing in memory.
    void aMessagePastTheLimitEndsTheConversation() {
        QWebSocketServer service(QStringLiteral("voice"), QWebSocketServer::NonSecureMode);
        QVERIFY(service.listen(QHostAddress::LocalHost));
        connect(&service, &QWebSocketServer::newConnection, &service, [&service] {
            QWebSocket* socket = service.nextPendingConnection();
            socket->setParent(&service);
            // The filler alone is as long as the limit, so the JSON around it pushes the message
            // just past it.
            socket->sendTextMessage(QStringLiteral("{\"type\":\"agent_response\",\"text\":\"%1\"}")
                                        .arg(QString(limits::kVoiceMessage, u'x')));
        });
        WebSocketConversation conversation(
            QUrl(QStringLiteral("http://127.0.0.1:%1").arg(service.serverPort())));
        QSignalSpy failed(&conversation, &Conversation::failed);
        QSignalSpy disconnected(&conversation, &Conversation::disconnected);
        conversation.start({QStringLiteral("agent_test"), {}, {}});
        // Megabytes have to cross the socket first, so the wait is far longer than the usual five
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
        QCOMPARE(failed.first().first().toString(), QString("A message larger than 16 MB was refused"));
        // Failure and disconnect are separate endings; a listener must get only one of them.
        QCOMPARE(disconnected.size(), 0);
    }
};

QTEST_GUILESS_MAIN(WebSocketConversationTest)
#include "test_websocket_conversation.moc"
