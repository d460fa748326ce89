/*
 * Three checks drive the linking code from both ends of a device link: making the key pair,
 * waiting as the requesting device, and approving as the device already signed in. The wait runs
 * against a scripted HTTP server with its delay replaced, so a polling sequence plays out without
 * real seconds passing. The approval runs with an alert callback that records what would be shown.
 * Key generation takes its random source as a parameter, which lets a fixed byte pattern stand in
 * for randomness and makes the seed known in advance.
 */
#include "connection/device_link.h"
#include "encryption/tests/support/freed_secret_watch.h"
#include "support/scripted_http_server.h"
#include "text/translation_table.h"
#include "text/translations.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

class DeviceLinkTest : public QObject {
    Q_OBJECT

    QNetworkAccessManager network;

private slots:
    // The linking key pair's seed is drawn into wiped memory and never reaches the allocator unwiped (checked
    // under AddressSanitizer, the asan preset).
    void theLinkingSeedStaysInWipedMemory() {
        // Without the free hook nothing would be counted, and a zero at the end would prove
        // nothing, so the test skips rather than passes.
        if (!FreedSecretWatch::available())
            QSKIP("needs AddressSanitizer's free hook (the asan preset)");
        // The bytes depend on the index alone, so two separate draws of the same size are
        // identical. They start 200, 211, 222 and wrap at 256: index 5 gives 255, index 6 gives
        // 10.
        const auto pattern = [](unsigned char* out, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i)
                out[i] = static_cast<unsigned char>(200 + 11 * i);
        };
        // This copy of the seed is what the watch looks for. It is declared before the watch and
        // so outlives it, and its own release falls outside the count.
        const SecureBytes seed = randomSecret(32, pattern);
        const FreedSecretWatch watch(seed.view());
        {
            // The inner scope destroys the pair before the count is read, so frees made by its
            // destructor are included.
            const BoxKeyPair pair = generateAuthKeyPair(pattern);
            // Equal public keys show that the pair really grew from the watched bytes; otherwise a
            // count of zero could come from a seed the watch does not know.
            QCOMPARE(pair.publicKey, boxKeyPairFromSeed(seed.view())->publicKey);
        }
        QCOMPARE(watch.unwipedFrees(), 0);
    }

    // The requesting device polls once a second until the request is answered; any failed poll ends the wait
    // with null.
    void pollingEndsOnTheFirstFailedPoll_data() {
        // The progress column holds the numbers expected by onProgress, counted from 0. Two
        // pending answers followed by an error give 0 and 1, since the failing poll reports no
        // progress.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QList<int>>("progress");
        const QString pending = R"({"state":"requested"})";
        QTest::newRow("error status") << QStringList{pending, pending, "500"} << QList<int>{0, 1};
        QTest::newRow("answer that is not JSON") << QStringList{pending, "<html>"} << QList<int>{0};
        // The state alone is not enough: an authorized answer that lacks its response ends the
        // wait on the first poll, before any progress or delay.
        QTest::newRow("authorized without a response")
            << QStringList{R"({"state":"authorized","token":"t"})"} << QList<int>{};
    }

    void pollingEndsOnTheFirstFailedPoll() {
        QFETCH(QStringList, answers);
        QFETCH(QList<int>, progress);
        ScriptedHttpServer server;
        QList<ScriptedHttpServer::Answer> script;
        // The text "500" is a marker in the table for an HTTP status of 500; other texts become
        // the body of a 200 answer.
        for (const QString& answer : answers)
            script.append({answer == "500" ? 500 : 200, answer.toUtf8()});
        script.append(
            ScriptedHttpServer::Answer{500, {}}); // ends a wait that went on past the row's last answer
        server.script(script);

        QList<int> seen, waits;
        QRWaitOptions options;
        options.onProgress = [&](int n) {
            seen.append(n);
        };
        options.delay = [&](int ms) -> QCoro::Task<> {
            waits.append(ms);
            co_return;
        };
        const LinkServer link{&network, [&] {
                                  return server.endpoint();
                              }};
        QCOMPARE(QCoro::waitFor(authQRWait(link, generateAuthKeyPair(), options)), std::nullopt);
        // Equal counts prove that the wait stopped at the row's last answer and left the extra 500
        // in the script unused.
        QCOMPARE(server.requests().size(), answers.size());
        QCOMPARE(seen, progress);
        // One wait of 1000 ms goes with each progress report: the first row polls three times but
        // waits twice.
        QCOMPARE(waits, QList<int>(progress.size(), 1000));
        QCOMPARE(server.requests().first().target, QByteArray("/v1/auth/account/request"));
    }

    // The approval's alerts are in the interface language: a wrong link, and a link whose key does not open
    // anything, each with the table's own texts.
    void approvalAlertsAreTranslated_data() {
        // The kind travels through the table as an int and is cast back when the approver is
        // built.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("messageKey");
        QTest::newRow("not a link") << int(LinkApprover::Kind::Terminal) << "https://example.com"
                                    << "modals.invalidAuthUrl";
        // This link has the right form but its key text is too short for a 32-byte public key, so
        // it gets past the link check and fails later, with a different message from the row
        // above.
        QTest::newRow("terminal key that is no key")
            << int(LinkApprover::Kind::Terminal) << "tandry://terminal?AAAA"
            << "modals.failedToConnectTerminal";
        QTest::newRow("account key that is no key")
            << int(LinkApprover::Kind::Account) << "tandry:///account?AAAA"
            << "modals.failedToLinkDevice";
    }
    void approvalAlertsAreTranslated() {
        QFETCH(int, kind);
        QFETCH(QString, link);
        QFETCH(QString, messageKey);
        initTranslations(QString("ru"), {});
        // The language is shared by the whole process. The guard puts English back on any exit,
        // including the early return of a failed check.
        const auto english = qScopeGuard([] { initTranslations(QString("en"), {}); });
        const auto russian = TranslationTable::load(u"ru");
        QVERIFY(russian);
        QStringList shown;
        const LinkServer server{&network, [] {
                                    return QString("http://127.0.0.1:9");
                                }};
        // The alert callback keeps title and message in order and ignores the third argument.
        LinkApprover approver(LinkApprover::Kind(kind), server, "token", SecureBytes(QByteArray(32, 'k')),
                              QByteArray(32, 'c'),
                              [&](const QString& title, const QString& message, std::function<void()>) {
                                  shown << title << message;
                              },
                              {});
        QVERIFY(!QCoro::waitFor(approver.processAuthUrl(link)));
        // Comparing the whole list also proves that exactly one alert was shown.
        QCOMPARE(shown, (QStringList{russian->translate(QStringLiteral("common.error")),
                                     russian->translate(messageKey)}));
        // If the Russian table lacked this key and gave the English text, the comparison above
        // would still hold; this line rules that out.
        QVERIFY(shown.last() != TranslationTable::load(u"en")->translate(messageKey));
    }
};

QTEST_GUILESS_MAIN(DeviceLinkTest)
#include "test_device_link.moc"
