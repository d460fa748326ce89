#include "connection/single_request.h"
#include "support/raw_http_peer.h"

#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace tandry;
using testing::RawHttpPeer;

namespace {

const QByteArray kChunkedHead =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";

// Counts the turns of the event loop the test runs on; a gate passes once the loop has turned again, so a
// peer that waits at it proves the loop was free while the answer came in.
class LoopTurns {
public:
    LoopTurns() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_turns; });
        m_timer.start(1);
    }
    std::function<bool()> gate() {
        return [this] {
            const int seen = m_turns.load();
            return RawHttpPeer::waitUntil([this, seen] { return m_turns.load() >= seen + 3; });
        };
    }

private:
    QTimer m_timer;
    std::atomic<int> m_turns{0};
};

SingleRequest requestTo(const RawHttpPeer& peer) {
    SingleRequest request;
    request.url = QUrl(peer.url());
    request.headers = {{"Content-Type", "application/json"}};
    request.body = "{\"message\":\"hello\"}";
    request.connectTimeoutMs = 5000;
    request.timeoutMs = 30000;
    return request;
}

// A JSON answer of about `size` bytes.
QByteArray answerOfSize(qsizetype size) {
    QByteArray text;
    text.reserve(size);
    for (int i = 0; text.size() < size - 16; ++i)
        text += QByteArray::number(i % 10);
    return "{\"reply\":\"" + text + "\"}";
}

QByteArray inOneByteChunks(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(bytes.size() * 6);
    for (const char byte : bytes) {
        out += "1\r\n";
        out += byte;
        out += "\r\n";
    }
    return out;
}

} // namespace

class SingleRequestTest : public QObject {
    Q_OBJECT

private slots:
    // Answers no server should send end the call with an error, and the event loop runs on meanwhile: the
    // peer waits, after the hostile part, until the loop has turned again.
    void hostileChunksEndTheCall_data() {
        QTest::addColumn<QByteArray>("hostile");
        QTest::newRow("negative size") << QByteArray("-6\r\nabcdef\r\n");
        QTest::newRow("size past 64 bits") << QByteArray("FFFFFFFFFFFFFFFFFFFFFF\r\nabc\r\n");
        QTest::newRow("size not hex") << QByteArray("zz\r\nabc\r\n");
        QTest::newRow("size of 2 GB, then the end") << QByteArray("7FFFFFFF\r\nabc");
    }
    void hostileChunksEndTheCall() {
        QFETCH(QByteArray, hostile);
        LoopTurns loop;
        RawHttpPeer peer(RawHttpPeer::Script{{kChunkedHead + hostile, "0\r\n\r\n"}, false, loop.gate()});
        const SingleAnswer answer = QCoro::waitFor(sendSingleRequest(requestTo(peer)));
        QCOMPARE(answer.stage, SingleAnswer::Stage::Sent);
        QVERIFY(!answer.error.isEmpty());
        QVERIFY(answer.body.isEmpty());
        peer.settle();
        QVERIFY(peer.gatesPassed());
        QCOMPARE(peer.requests(), 1);
    }

    // A valid answer of 1.9 MB in one-byte chunks arrives whole, while the event loop keeps turning half-way.
    void oneByteChunksArriveWhole() {
        const QByteArray body = answerOfSize(1900 * 1024);
        const qsizetype half = body.size() / 2;
        LoopTurns loop;
        RawHttpPeer peer(
            RawHttpPeer::Script{{kChunkedHead + inOneByteChunks(QByteArrayView(body).first(half)),
                                 inOneByteChunks(QByteArrayView(body).sliced(half)) + "0\r\n\r\n"},
                                false,
                                loop.gate()});
        const SingleAnswer answer = QCoro::waitFor(sendSingleRequest(requestTo(peer)));
        QCOMPARE(answer.error, QString());
        QCOMPARE(answer.stage, SingleAnswer::Stage::Answered);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body.size(), body.size());
        QVERIFY(answer.body == body);
        QVERIFY(peer.gatesPassed());
    }

    // A body past the limit stops the transfer with a clear error, announced or not.
    void aBodyPastTheLimitIsRefused_data() {
        QTest::addColumn<bool>("announced");
        QTest::newRow("announced length") << true;
        QTest::newRow("chunked, no length") << false;
    }
    void aBodyPastTheLimitIsRefused() {
        QFETCH(bool, announced);
        const qint64 limit = SingleRequest().maxAnswerBytes;
        QCOMPARE(limit, limits::kAgentAnswer);
        const QByteArray body(limit + 1, 'x');
        const QByteArray answer =
            announced
                ? "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body
                : kChunkedHead + QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
        RawHttpPeer peer(RawHttpPeer::Script{{answer}});
        const SingleAnswer refused = QCoro::waitFor(sendSingleRequest(requestTo(peer)));
        QVERIFY(refused.tooLarge);
        QCOMPARE(refused.stage, SingleAnswer::Stage::Sent);
        QCOMPARE(refused.error, QString("The answer is larger than 64 MB"));
        QVERIFY(refused.body.isEmpty());
    }

    // A connection closed before a whole answer fails the call, and the request went out exactly once: the
    // peer counts every connection and request it got.
    void aConnectionClosedEarlyIsNotSentAgain_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::newRow("no answer") << QList<QByteArray>{};
        QTest::newRow("head, then cut off")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"rep"};
        QTest::newRow("cut inside a chunk") << QList<QByteArray>{kChunkedHead + "10\r\n{\"rep"};
    }
    void aConnectionClosedEarlyIsNotSentAgain() {
        QFETCH(QList<QByteArray>, pieces);
        RawHttpPeer peer(RawHttpPeer::Script{pieces});
        const SingleAnswer answer = QCoro::waitFor(sendSingleRequest(requestTo(peer)));
        QCOMPARE(answer.stage, SingleAnswer::Stage::Sent);
        QVERIFY(!answer.error.isEmpty());
        peer.settle();
        QCOMPARE(peer.connections(), 1);
        QCOMPARE(peer.requests(), 1);
        QVERIFY(peer.lastRequest().startsWith("POST /x HTTP/1.1\r\n"));
        QVERIFY(peer.lastRequest().endsWith("\r\n\r\n{\"message\":\"hello\"}"));
    }

    // Nobody listens: nothing left, so a caller may send it elsewhere.
    void aRefusedConnectionSentNothing() {
        quint16 port = 0;
        {
            RawHttpPeer gone(RawHttpPeer::Script{});
            port = quint16(QUrl(gone.url()).port());
        }
        SingleRequest request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
        const SingleAnswer answer = QCoro::waitFor(sendSingleRequest(request));
        QCOMPARE(answer.stage, SingleAnswer::Stage::NotSent);
        QVERIFY(!answer.error.isEmpty());
    }

    // The scope's end ends the call at once, and its transfer too: the peer sees the connection close.
    void theScopesEndStopsTheTransfer() {
        RawHttpPeer peer(RawHttpPeer::Script{{}, true});
        auto scope = std::make_unique<QObject>();
        SingleRequest request = requestTo(peer);
        request.scope = scope.get();
        auto answer = std::make_shared<std::optional<SingleAnswer>>();
        [](QCoro::Task<SingleAnswer> call,
           std::shared_ptr<std::optional<SingleAnswer>> answer) -> QCoro::Task<> {
            *answer = co_await std::move(call);
        }(sendSingleRequest(request), answer);
        QTRY_COMPARE_WITH_TIMEOUT(peer.requests(), 1, 10000);
        QVERIFY(!*answer);
        scope.reset();
        QTRY_VERIFY_WITH_TIMEOUT(bool(*answer), 10000);
        QVERIFY((*answer)->aborted);
        QCOMPARE((*answer)->stage, SingleAnswer::Stage::Sent);
        QTRY_COMPARE_WITH_TIMEOUT(peer.closedByClient(), 1, 10000);
    }

    // A silent peer runs into the call's time limit.
    void aSilentPeerTimesOut() {
        RawHttpPeer peer(RawHttpPeer::Script{{}, true});
        SingleRequest request = requestTo(peer);
        request.timeoutMs = 300;
        const SingleAnswer answer = QCoro::waitFor(sendSingleRequest(request));
        QVERIFY(answer.timedOut);
        QCOMPARE(answer.stage, SingleAnswer::Stage::Sent);
        QTRY_COMPARE_WITH_TIMEOUT(peer.closedByClient(), 1, 10000);
    }

    // A header value with a line break would let its source write headers of its own: nothing is sent.
    void aHeaderWithALineBreakIsNotSent() {
        RawHttpPeer peer(RawHttpPeer::Script{{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"}});
        SingleRequest request = requestTo(peer);
        request.headers.append({QByteArray("Authorization"), QByteArray("Bearer x\r\nX-Injected: 1")});
        const SingleAnswer answer = QCoro::waitFor(sendSingleRequest(request));
        QCOMPARE(answer.stage, SingleAnswer::Stage::NotSent);
        peer.settle();
        QCOMPARE(peer.connections(), 0);
    }
};

QTEST_GUILESS_MAIN(SingleRequestTest)
#include "test_single_request.moc"
