/*
 * Runs the speech service client against small local HTTP servers, to check where its key travels
 * and how much it accepts. Each test scripts the answers of a LoopbackOrigin, points
 * ElevenLabsSpeech at it, and uses failureOf() to turn the asynchronous call into a plain error
 * text. The recorded requests then show which server was contacted and with which headers.
 */
#include "connection/limits.h"
#include "loopback_origin.h"
#include "voice/speech_service.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace tandry;
using namespace tandry::voice;
using testing::LoopbackOrigin;

namespace {

// The failure text of a call, or empty when it succeeded.
template <typename T> QString failureOf(QCoro::Task<T> task) {
    // The inner coroutine takes the task as a parameter, so its own frame keeps the task alive
    // while it is suspended. waitFor() runs the event loop until it finishes; a result is thrown
    // away, as just the error text matters.
    return QCoro::waitFor([](QCoro::Task<T> task) -> QCoro::Task<QString> {
        try {
            co_await std::move(task);
        } catch (const std::exception& error) {
            co_return QString::fromUtf8(error.what());
        }
        co_return QString();
    }(std::move(task)));
}

} // namespace

// The speech service's calls carry the read-aloud key: it goes to the service's own origin only, and an
// answer is taken only up to its limit.
class SpeechServiceTest : public QObject {
    Q_OBJECT

private slots:
    void aRedirectKeepsTheKeyAtItsOrigin_data() {
        QTest::addColumn<bool>("voices"); // the voice list, else a read-out
        QTest::addColumn<bool>("sameOrigin");
        QTest::addColumn<QString>("error");
        QTest::newRow("read-out, to another port") << false << false << "ElevenLabs API error: 307 - ";
        QTest::newRow("voices, to another port") << true << false << "Failed to fetch voices: 302 - ";
        QTest::newRow("voices, within its origin") << true << true << "";
    }
    void aRedirectKeepsTheKeyAtItsOrigin() {
        QFETCH(bool, voices);
        QFETCH(bool, sameOrigin);
        QFETCH(QString, error);
        // A second server has another port and so another origin. It has a valid answer ready, so
        // a client that followed the redirect would succeed and the expected error would be
        // missing.
        LoopbackOrigin other({LoopbackOrigin::ok("{\"voices\":[]}")});
        LoopbackOrigin service;
        const QString landing = (sameOrigin ? service : other).url(QStringLiteral("/landing"));
        // Scripted after construction because the landing address may contain this server's own
        // port. The read-out gets a 307, which asks for the same method and body again, the voice
        // list a 302.
        service.script(
            {LoopbackOrigin::redirect(voices ? 302 : 307, landing), LoopbackOrigin::ok("{\"voices\":[]}")});
        QNetworkAccessManager network;
        ElevenLabsSpeech speech(network, QUrl(service.url()));
        const QString failure = voices ? failureOf(speech.voices(QStringLiteral("secret-key")))
                                       : failureOf(speech.synthesize("Hello", "voice-1", "secret-key"));
        QVERIFY(other.requests().isEmpty());
        QCOMPARE(failure, error);
        // Shows that the key really was sent with the first request, without which the check on
        // the other server would prove little.
        QCOMPARE(service.requests().first().headers.value("xi-api-key"), QByteArray("secret-key"));
        // Just this case has a second request, and the key must go along with it.
        if (sameOrigin) {
            QCOMPARE(service.requests().last().target, QByteArray("/landing"));
            QCOMPARE(service.requests().last().headers.value("xi-api-key"), QByteArray("secret-key"));
        }
    }

    void audioPastItsLimitIsRefused() {
        // One byte over is the smallest answer that has to be refused, so this pins the limit from
        // above.
        LoopbackOrigin service({LoopbackOrigin::ok(QByteArray(limits::kSpeechAudio + 1, 'a'), "audio/mpeg")});
        QNetworkAccessManager network;
        ElevenLabsSpeech speech(network, QUrl(service.url()));
        QCOMPARE(failureOf(speech.synthesize("Hello", "voice-1", "key")),
                 QString("The answer is larger than 32 MB"));
    }
};

QTEST_GUILESS_MAIN(SpeechServiceTest)
#include "test_speech_service.moc"
