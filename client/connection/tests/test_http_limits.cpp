/*
 * Drives sendHttp over loopback connections to pin down two rules: when a redirect may be
 * followed, and how large an answer body may grow. Each data row becomes an HttpRequest that goes
 * through send(), which blocks until the coroutine ends and folds either the response or the
 * exception into one Outcome. The tests then judge that Outcome and, for redirects, also the
 * requests the servers recorded. Servers and network manager are built anew for every row, so no
 * recorded request carries over.
 */
#include "connection/http.h"
#include "connection/tandry_error.h"
#include "support/raw_http_peer.h"
#include "support/scripted_http_server.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace tandry;
using testing::RawHttpPeer;
using testing::ScriptedHttpServer;

namespace {

struct Outcome {
    HttpResponse response;
    QString error;
    // Set only by the AnswerTooLarge handler; other failures leave it false and fill just the
    // error text.
    bool tooLarge = false;
};

// Everything the coroutine needs comes in as parameters, which its frame keeps across the
// suspension, so nothing depends on the closure. waitFor spins an event loop, so sockets of this
// thread go on working while the caller blocks.
Outcome send(QNetworkAccessManager& network, HttpRequest request) {
    return QCoro::waitFor([](QNetworkAccessManager* network, HttpRequest request) -> QCoro::Task<Outcome> {
        Outcome outcome;
        try {
            outcome.response = co_await sendHttp(network, std::move(request));
        } catch (const AnswerTooLarge& error) {
            // This handler stands before the general one, so a body over the limit is marked as
            // such and not just reported as text.
            outcome.tooLarge = true;
            outcome.error = error.message();
        } catch (const std::exception& error) {
            outcome.error = errorMessage(error);
        }
        co_return outcome;
    }(&network, std::move(request)));
}

} // namespace

class HttpLimitsTest : public QObject {
    Q_OBJECT

private slots:
    // A redirect to another origin (here another port on loopback) is not followed by a request that carries
    // a credential: the other origin gets nothing, and the caller sees the redirect.
    void aRedirectKeepsTheCredentialAtItsOrigin_data() {
        QTest::addColumn<bool>("bearer");     // an Authorization header
        QTest::addColumn<bool>("credential"); // a secret in the body
        QTest::addColumn<bool>("sameOrigin"); // the redirect stays on the first server
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("followed");
        QTest::newRow("bearer, 302 to another port") << true << false << false << 302 << false;
        QTest::newRow("bearer, 307 to another port") << true << false << false << 307 << false;
        // A 307 keeps the method and the body, so following it would post the signature to the
        // other port.
        QTest::newRow("signed challenge, 307 to another port") << false << true << false << 307 << false;
        QTest::newRow("bearer, within its origin") << true << false << true << 302 << true;
        // The same change of port is followed when nothing secret is sent, so the refusals above
        // depend on the credential and not on the port alone.
        QTest::newRow("nothing secret, to another port") << false << false << false << 302 << true;
    }
    void aRedirectKeepsTheCredentialAtItsOrigin() {
        QFETCH(bool, bearer);
        QFETCH(bool, credential);
        QFETCH(bool, sameOrigin);
        QFETCH(int, status);
        QFETCH(bool, followed);
        ScriptedHttpServer first;
        ScriptedHttpServer second;
        // Within one origin the first server plays both parts, which is why its script holds a
        // second answer after the redirect.
        ScriptedHttpServer& landing = sameOrigin ? first : second;
        const QByteArray target = (landing.endpoint() + QStringLiteral("/landing")).toUtf8();
        first.script({{status, "{}", target}, {200, "{\"landed\":true}"}});
        second.script({{200, "{\"landed\":true}"}});

        QNetworkAccessManager network;
        HttpRequest request;
        request.url = QUrl(first.endpoint() + QStringLiteral("/start"));
        if (bearer)
            request.headers.append({QByteArray("Authorization"), QByteArray("Bearer secret-token")});
        // Mirrors the body column only. In the bearer rows it stays false, so the Authorization
        // header by itself has to hold the redirect back.
        request.credential = credential;
        if (status == 307) {
            request.method = "POST";
            request.body = "{\"signature\":\"secret\"}";
        }
        const Outcome outcome = send(network, request);
        // A redirect that is not followed is no failure: the error stays empty and the response
        // carries the redirect's own status, such as 307.
        QCOMPARE(outcome.error, QString());
        if (!followed) {
            QCOMPARE(outcome.response.status, status);
            QVERIFY(second.requests().isEmpty());
            return;
        }
        QCOMPARE(outcome.response.status, 200);
        // The last request is the one to look at, because within one origin the list starts with
        // /start.
        QCOMPARE(landing.requests().last().target, QByteArray("/landing"));
        if (bearer)
            QCOMPARE(landing.requests().last().headers.value("authorization"),
                     QByteArray("Bearer secret-token"));
    }

    // A body past the request's limit stops the transfer with a clear error, whether its length was announced
    // or not; one exactly at the limit is taken.
    void aBodyPastTheLimitIsRefused_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("refused");
        const qint64 limit = limits::kMiB;
        const QByteArray over(limit + 1, 'x');
        const QByteArray exact(limit, 'x');
        const QByteArray head = "HTTP/1.1 200 OK\r\n";
        QTest::newRow("announced") << head + "Content-Length: " + QByteArray::number(over.size()) +
                                          "\r\n\r\n" + over
                                   << true;
        // The whole body is one chunk, closed by a chunk of size zero. Chunk sizes are
        // hexadecimal, hence base 16: 1048577 bytes would be written as 100001.
        QTest::newRow("chunked") << head + "Transfer-Encoding: chunked\r\n\r\n" +
                                        QByteArray::number(over.size(), 16) + "\r\n" + over + "\r\n0\r\n\r\n"
                                 << true;
        // Neither a length nor chunks: the end of the connection ends the body, so the limit can
        // only be noticed by counting what arrives.
        QTest::newRow("until the close") << head + "Connection: close\r\n\r\n" + over << true;
        QTest::newRow("exactly the limit")
            << head + "Content-Length: " + QByteArray::number(exact.size()) + "\r\n\r\n" + exact << false;
    }
    void aBodyPastTheLimitIsRefused() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, refused);
        RawHttpPeer peer(RawHttpPeer::Script{{answer}});
        QNetworkAccessManager network;
        HttpRequest request;
        request.url = QUrl(peer.url());
        request.maxAnswerBytes = limits::kMiB;
        const Outcome outcome = send(network, request);
        QCOMPARE(outcome.tooLarge, refused);
        QCOMPARE(outcome.error, refused ? QString("The answer is larger than 1 MB") : QString());
        // When sendHttp throws, the response is never assigned and its body stays empty, so a
        // refused answer yields no partial data.
        QCOMPARE(outcome.response.body.size(), refused ? 0 : limits::kMiB);
    }

    // A caller that sets no limit is still bound by the one a fresh request starts with.
    void everyRequestHasALimit() { QCOMPARE(HttpRequest().maxAnswerBytes, limits::kRestAnswer); }
};

QTEST_GUILESS_MAIN(HttpLimitsTest)
#include "test_http_limits.moc"
