#include "agents/loopback_redirect.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using namespace tandry::agents;

namespace {

struct Answer {
    bool connected = false;
    QByteArray bytes;
};

// One raw request, without blocking the loop the listener runs on; what came back before the listener closed
// the connection.
Answer send(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    Answer answer;
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        answer.connected = true;
        socket.write(request);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer.bytes += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] { closed = true; });
    socket.connectToHost(QHostAddress::LocalHost, port);
    QDeadlineTimer limit(5000);
    while (!closed && !limit.hasExpired())
        QTest::qWait(5);
    return answer;
}

// A request as a browser would send it.
Answer get(quint16 port, const QByteArray& target) {
    return send(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

} // namespace

class TestLoopbackRedirect : public QObject {
    Q_OBJECT
private slots:
    void takesOneMatchingRequestThenCloses() {
        LoopbackRedirect listener;
        QVERIFY(listener.start("s-1"));
        QVERIFY(listener.port() != 0);
        QCOMPARE(listener.redirectUri(), QStringLiteral("http://127.0.0.1:%1/callback").arg(listener.port()));
        QSignalSpy received(&listener, &LoopbackRedirect::received);

        // Another state gets an error page and sends nothing on; the listener keeps waiting.
        const Answer wrong = get(listener.port(), "/callback?code=c&state=evil");
        QVERIFY(wrong.bytes.startsWith("HTTP/1.1 400"));
        QVERIFY(wrong.bytes.endsWith(loopbackRefusedPage()));
        QCOMPARE(received.size(), 0);
        QVERIFY(listener.listening());

        const Answer other = get(listener.port(), "/favicon.ico");
        QVERIFY(other.bytes.startsWith("HTTP/1.1 404"));

        const quint16 port = listener.port();
        const Answer good = get(port, "/callback?code=c%2B1&state=s-1");
        QVERIFY(good.bytes.startsWith("HTTP/1.1 200"));
        QVERIFY(good.bytes.contains("You can close this window"));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toUrl().query(QUrl::FullyEncoded), QString("code=c%2B1&state=s-1"));
        QVERIFY(!listener.listening());

        // A second or late request gets nothing.
        const Answer late = get(port, "/callback?code=c&state=s-1");
        QVERIFY(late.bytes.isEmpty());
        QCOMPARE(received.size(), 1);
    }

    // A local program that connects and sends nothing, or only part of a request, is cut off after a short
    // while instead of holding its socket until the sign-in ends; the listener keeps waiting for the browser.
    void aConnectionWithoutARequestIsClosed_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("part of a request line") << QByteArray("GET /callback?code=c&sta");
    }
    void aConnectionWithoutARequestIsClosed() {
        QFETCH(QByteArray, sent);
        LoopbackRedirect listener;
        listener.setHeadTimeout(300);
        QVERIFY(listener.start("s-1"));
        QSignalSpy received(&listener, &LoopbackRedirect::received);
        QTcpSocket idle;
        QSignalSpy closed(&idle, &QTcpSocket::disconnected);
        idle.connectToHost(QHostAddress::LocalHost, listener.port());
        QVERIFY(idle.waitForConnected(5000));
        if (!sent.isEmpty())
            idle.write(sent);
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 5000);
        QVERIFY(idle.readAll().isEmpty());
        QVERIFY(listener.listening());

        const Answer good = get(listener.port(), "/callback?code=c&state=s-1");
        QVERIFY(good.bytes.startsWith("HTTP/1.1 200"));
        QCOMPARE(received.size(), 1);
    }

    // A malformed request line is refused even when it carries this flow's state; the listener keeps waiting.
    void refusesMalformedRequestLines() {
        LoopbackRedirect listener;
        QVERIFY(listener.start("s-1"));
        QSignalSpy received(&listener, &LoopbackRedirect::received);
        for (const QByteArray& line : {QByteArray(" GET /callback?code=c&state=s-1 HTTP/1.1"),
                                       QByteArray("\tGET /callback?code=c&state=s-1 HTTP/1.1"),
                                       QByteArray("GET  /callback?code=c&state=s-1 HTTP/1.1"),
                                       QByteArray("GET x@y/callback?code=c&state=s-1 HTTP/1.1")}) {
            const Answer answer = send(listener.port(), line + "\r\n\r\n");
            QVERIFY2(answer.bytes.startsWith("HTTP/1.1 400"), line.constData());
            QVERIFY(listener.listening());
        }
        QCOMPARE(received.size(), 0);
        QVERIFY(get(listener.port(), "/callback?code=c&state=s-1").bytes.startsWith("HTTP/1.1 200"));
    }

    void listensOnLoopbackOnly() {
        LoopbackRedirect listener;
        QVERIFY(listener.start("s"));
        QCOMPARE(listener.address(), QHostAddress(QHostAddress::LocalHost));
    }

    void expiresAtItsTimeLimit() {
        LoopbackRedirect listener;
        QSignalSpy expired(&listener, &LoopbackRedirect::expired);
        QVERIFY(listener.start("s", 50));
        QTRY_COMPARE_WITH_TIMEOUT(expired.size(), 1, 5000);
        QVERIFY(!listener.listening());
    }

    void noStateNoListener() {
        LoopbackRedirect listener;
        QVERIFY(!listener.start(""));
    }
};

QTEST_GUILESS_MAIN(TestLoopbackRedirect)
#include "test_loopback_redirect.moc"
