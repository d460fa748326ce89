#include "connection/http.h"
#include "connection/tandry_error.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

using namespace tandry;

namespace {

// A loopback peer that answers every request with `answer` and then keeps the connection open; it tells
// whether the client closed a connection.
class ScriptedServer {
public:
    explicit ScriptedServer(QByteArray answer)
        : m_answer(std::move(answer)) {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_accepted;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (socket->readAll().contains("\r\n\r\n") && !m_answer.isEmpty())
                        socket->write(m_answer);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { ++m_closed; });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(m_server.serverPort())); }
    int accepted() const { return m_accepted; }
    int closed() const { return m_closed; }

private:
    QByteArray m_answer;
    QTcpServer m_server;
    int m_accepted = 0;
    int m_closed = 0;
};

struct Outcome {
    bool done = false;
    int status = 0;
    QByteArray body;
    QString error;
};

} // namespace

// A request whose owner ends: wherever the request stands, it fails with "Request cancelled" and its
// connection closes; an answer already taken stands.
class HttpScopeTest : public QObject {
    Q_OBJECT

private slots:
    void theOwnersEndCancelsTheRequest_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("ends"); // when the owner ends
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("body"); // of an answer that stands
        const QByteArray whole = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
        // Its body is cut short: the rest never comes.
        const QByteArray partial = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhel";
        QTest::newRow("before the call") << whole << "before"
                                         << "Request cancelled" << QByteArray();
        QTest::newRow("before any answer") << QByteArray() << "sent"
                                           << "Request cancelled" << QByteArray();
        QTest::newRow("while the body is read") << partial << "headers"
                                                << "Request cancelled" << QByteArray();
        QTest::newRow("as the answer is taken") << whole << "answered" << QString() << QByteArray("hello");
    }
    void theOwnersEndCancelsTheRequest() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, ends);
        ScriptedServer server(answer);
        QNetworkAccessManager network;
        auto owner = std::make_unique<QObject>();
        HttpRequest request;
        request.url = server.url();
        request.scope = QPointer<QObject>(owner.get());
        if (ends == u"before")
            owner.reset();
        auto outcome = std::make_shared<Outcome>();
        [](QCoro::Task<HttpResponse> call, std::shared_ptr<Outcome> outcome, std::unique_ptr<QObject>* owner,
           bool endOnAnswer) -> QCoro::Task<> {
            try {
                const HttpResponse response = co_await std::move(call);
                outcome->status = response.status;
                outcome->body = response.body;
            } catch (const std::exception& error) {
                outcome->error = errorMessage(error);
            }
            outcome->done = true;
            if (endOnAnswer)
                owner->reset(); // still inside the reply's own "finished"
        }(sendHttp(&network, request), outcome, &owner, ends == u"answered");

        const auto replyHasHeaders = [&network] {
            const auto replies = network.findChildren<QNetworkReply*>();
            return std::any_of(replies.begin(), replies.end(), [](QNetworkReply* reply) {
                return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
            });
        };
        if (ends == u"sent") {
            QTRY_COMPARE_WITH_TIMEOUT(server.accepted(), 1, 5000);
            QTest::qWait(50);
            owner.reset();
        } else if (ends == u"headers") {
            QTRY_VERIFY_WITH_TIMEOUT(replyHasHeaders(), 5000);
            owner.reset();
        }
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 5000);
        QTEST(outcome->error, "error");
        QTEST(outcome->body, "body");
        if (ends == u"before") {
            QTest::qWait(100);
            QCOMPARE(server.accepted(), 0); // nothing was sent
        } else if (ends != u"answered") {
            QTRY_COMPARE_WITH_TIMEOUT(server.closed(), 1, 3000);
        }
        QTest::qWait(50); // the replies' late deletion runs with the owner gone
    }

    // A request with a body aborted before it starts: Qt reports it finished twice, and the second report
    // must not resume the waiter again (by then its coroutine has moved on, or ended and been freed).
    void aReplyFinishedTwiceResumesItsWaiterOnce() {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.sendCustomRequest(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:9/x"))), "POST", "{}");
        int finished = 0;
        connect(reply, &QNetworkReply::finished, this, [&finished] { ++finished; });
        int resumed = 0;
        int resumedAgain = 0;
        // Holds the coroutine after its wait: only a second "finished" could bring it past, until the test
        // lets it end.
        struct Hold {
            std::coroutine_handle<>* held;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { *held = handle; }
            void await_resume() const noexcept {}
        };
        std::coroutine_handle<> held;
        [](QNetworkReply* reply, int* resumed, int* resumedAgain, Hold hold) -> QCoro::Task<> {
            co_await replyFinished(reply);
            ++*resumed;
            co_await hold;
            ++*resumedAgain;
        }(reply, &resumed, &resumedAgain, Hold{&held});
        reply->abort();
        QTRY_COMPARE_WITH_TIMEOUT(finished, 2, 5000); // the double report this guards against
        QCOMPARE(resumed, 1);
        QCOMPARE(resumedAgain, 0);
        QVERIFY(held);
        held.resume(); // ends it
        QCOMPARE(resumedAgain, 1);
        reply->deleteLater();
    }
};

QTEST_GUILESS_MAIN(HttpScopeTest)
#include "test_http_scope.moc"
