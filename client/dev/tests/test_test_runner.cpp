// The in-app test runner: its matchers' failure texts, the registry, tests awaited one after another on the
// event loop, failures that do not stop a run, and the built-in suites passing on this platform.
#include "dev/test_runner.h"

#include "encryption/encryptors.h"
#include "encryption/key_tree.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace tandry::devtests;

namespace {
// The failure text of `check`, or "" when it passed.
QString failureOf(const std::function<void()>& check) {
    try {
        check();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}
} // namespace

class TestRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testRunner().clear(); }

    void matcherTexts_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("toEqual") << 0 << "Expected [1,3] but got [1,2]";
        QTest::newRow("not toEqual") << 1 << "Expected {\"a\":1} to not equal {\"a\":1}";
        QTest::newRow("toBe") << 2 << "Expected 2 but got 1";
        QTest::newRow("not toBe") << 3 << "Expected abc to not be abc";
        QTest::newRow("toBeTruthy") << 4 << "Expected truthy value but got 0";
        QTest::newRow("not toBeTruthy") << 5 << "Expected falsy value but got yes";
        QTest::newRow("toBeFalsy") << 6 << "Expected falsy value but got true";
        QTest::newRow("toBeGreaterThan") << 7 << "Expected 3 to be greater than 5";
        QTest::newRow("not toBeGreaterThan") << 8 << "Expected 6 to not be greater than 5";
        QTest::newRow("toThrow") << 9 << "Expected function to throw but it did not";
        QTest::newRow("toThrow part")
            << 10 << "Expected error message to include \"disk\" but got \"network down\"";
        QTest::newRow("not toThrow") << 11 << "Expected function to not throw but it did";
        QTest::newRow("toThrow on a value") << 12 << "toThrow can only be used with functions";
        QTest::newRow("byte array equals its indexed object") << 13 << "";
        QTest::newRow("byte arrays differ") << 14 << "Expected {\"0\":1} but got {\"0\":2}";
        QTest::newRow("a long byte array in index order")
            << 15
            << "Expected {\"0\":0,\"1\":1,\"2\":2,\"3\":3,\"4\":4,\"5\":5,\"6\":6,\"7\":7,\"8\":8,\"9\":9,"
               "\"10\":10} but got {\"0\":0,\"1\":1,\"2\":2,\"3\":3,\"4\":4,\"5\":5,\"6\":6,\"7\":7,\"8\":8,"
               "\"9\":9,\"10\":11}";
        QTest::newRow("numbers in their shortest form") << 16 << "Expected 0.2 but got 0.1";
        QTest::newRow("a big number plain") << 17 << "Expected 1 but got 100000000000000000000";
        QTest::newRow("a huge number with its exponent") << 18 << "Expected 1 but got 1e+21";
        QTest::newRow("a tiny number with its exponent") << 19 << "Expected 1 but got 1e-8";
        QTest::newRow("not a number is falsy") << 20 << "Expected truthy value but got NaN";
        QTest::newRow("an unsigned zero is falsy") << 21 << "Expected truthy value but got 0";
    }

    void matcherTexts() {
        QFETCH(int, which);
        const auto throwing = [] {
            throw std::runtime_error("network down");
        };
        const std::function<void()> checks[] = {
            [] {
                expect(QVariantList{1, 2}).toEqual(QVariantList{1, 3});
            },
            [] {
                (!expect(QVariantMap{{"a", 1}})).toEqual(QVariantMap{{"a", 1}});
            },
            [] { expect(1).toBe(2); },
            [] { (!expect(QStringLiteral("abc"))).toBe(QStringLiteral("abc")); },
            [] { expect(0).toBeTruthy(); },
            [] { (!expect(QStringLiteral("yes"))).toBeTruthy(); },
            [] { expect(true).toBeFalsy(); },
            [] { expect(3).toBeGreaterThan(5); },
            [] { (!expect(6)).toBeGreaterThan(5); },
            [] { expect(std::function<void()>([] {})).toThrow(); },
            [throwing] { expect(std::function<void()>(throwing)).toThrow(QStringLiteral("disk")); },
            [throwing] { (!expect(std::function<void()>(throwing))).toThrow(); },
            [] { expect(5).toThrow(); },
            [] {
                expect(QByteArray("\x01\x02")).toEqual(QVariantMap{{"0", 1}, {"1", 2}});
            },
            [] { expect(QByteArray("\x02")).toEqual(QByteArray("\x01")); },
            [] {
                QByteArray actual("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0b", 11);
                QByteArray wanted = actual;
                wanted[10] = 10;
                expect(actual).toEqual(wanted);
            },
            [] { expect(0.1).toBe(0.2); },
            [] { expect(1e20).toBe(1); },
            [] { expect(1e21).toBe(1); },
            [] { expect(1e-8).toBe(1); },
            [] { expect(std::nan("")).toBeTruthy(); },
            [] { expect(0u).toBeTruthy(); },
        };
        QTEST(failureOf(checks[which]), "text");
    }

    void itOutsideASuiteFails() {
        QCOMPARE(failureOf([] { it(QStringLiteral("lost"), [] {}); }),
                 QStringLiteral("it() must be called inside describe()"));
    }

    void aThrowingTestFailsAndTheRunGoesOn() {
        describe(QStringLiteral("mixed"), [] {
            it(QStringLiteral("throws"), [] { throw std::runtime_error("boom"); });
            it(QStringLiteral("passes"), [] { expect(1).toBe(1); });
        });
        const QList<SuiteResult> results = QCoro::waitFor(testRunner().runAll());
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].tests.size(), 2);
        QVERIFY(!results[0].tests[0].passed);
        QCOMPARE(results[0].tests[0].error, QStringLiteral("boom"));
        QVERIFY(results[0].tests[1].passed);
        QVERIFY(!QCoro::waitFor(testRunner().runSuite(QStringLiteral("unknown"))));
    }

    // An asynchronous test is awaited before the next one starts, on the thread that runs the suites; one
    // that fails after a wait is recorded with its error, and the run goes on.
    void testsAreAwaitedOneAfterAnotherOnTheCallingThread() {
        static QStringList events;
        static QList<QThread*> threads;
        events.clear();
        threads.clear();
        const auto wait = [](int ms) -> QCoro::Task<> {
            QTimer timer;
            timer.setTimerType(Qt::PreciseTimer);
            timer.setSingleShot(true);
            timer.start(ms);
            co_await timer;
        };
        describe(QStringLiteral("async"), [wait] {
            it(QStringLiteral("waits"), [wait]() -> QCoro::Task<> {
                events << QStringLiteral("waits: start");
                threads << QThread::currentThread();
                co_await wait(30);
                events << QStringLiteral("waits: end");
            });
            it(QStringLiteral("fails late"), [wait]() -> QCoro::Task<> {
                events << QStringLiteral("fails late: start");
                co_await wait(5);
                threads << QThread::currentThread();
                expect(1).toBe(2);
                events << QStringLiteral("fails late: not reached");
            });
            it(QStringLiteral("plain"), [] {
                events << QStringLiteral("plain");
                threads << QThread::currentThread();
            });
        });
        const QList<SuiteResult> results = QCoro::waitFor(testRunner().runAll());
        QCOMPARE(events, (QStringList{"waits: start", "waits: end", "fails late: start", "plain"}));
        QCOMPARE(threads, (QList<QThread*>(3, QThread::currentThread())));
        const QList<TestResult>& tests = results.at(0).tests;
        QVERIFY(tests[0].passed);
        QVERIFY2(tests[0].duration >= 30, qPrintable(QString::number(tests[0].duration)));
        QVERIFY(!tests[1].passed);
        QCOMPARE(tests[1].error, QStringLiteral("Expected 2 but got 1"));
        QVERIFY(tests[2].passed);
    }

    // A run whose owner ends stops before the next test, and what it had is dropped.
    void aRunStopsWhenItsOwnerEnds() {
        static int ran = 0;
        ran = 0;
        auto owner = std::make_unique<tandry::LifeGuard>();
        static tandry::LifeGuard* ending = nullptr;
        ending = owner.get();
        describe(QStringLiteral("ended"), [] {
            it(QStringLiteral("ends the owner"), [] {
                ++ran;
                ending->end();
            });
            it(QStringLiteral("never runs"), [] { ++ran; });
        });
        bool finished = false;
        bool unwound = false;
        [](QCoro::Task<QList<SuiteResult>> run, bool& finished, bool& unwound) -> QCoro::Task<> {
            try {
                co_await std::move(run);
                finished = true;
            } catch (const tandry::OwnerGone&) {
                unwound = true;
            }
        }(testRunner().runAll(owner->token()), finished, unwound);
        QTRY_VERIFY(finished || unwound);
        QVERIFY(unwound);
        QCOMPARE(ran, 1);
    }

    void aSuiteDeclaredAgainIsReplacedInPlace() {
        describe(QStringLiteral("a"), [] { it(QStringLiteral("one"), [] {}); });
        describe(QStringLiteral("b"), [] { it(QStringLiteral("two"), [] {}); });
        describe(QStringLiteral("a"), [] { it(QStringLiteral("three"), [] {}); });
        QCOMPARE(testRunner().getSuites(), (QStringList{"a", "b"}));
        QCOMPARE(QCoro::waitFor(testRunner().runSuite(QStringLiteral("a")))->tests.at(0).name,
                 QStringLiteral("three"));
    }

    // The enclosing base64 suite is not listed with the last inner suite's tests a second time.
    void theBuiltInSuitesAreListedOnceAndPassHere() {
        registerCryptoSuites();
        QCOMPARE(testRunner().getSuites(),
                 (QStringList{"hmac_sha512", "Key Derivation Tests", "SecretBoxEncryption", "BoxEncryption",
                              "AES256Encryption", "AES Tests", "Standard Base64 Encoding/Decoding",
                              "Base64URL Encoding/Decoding", "Cross-format compatibility",
                              "Performance and edge cases"}));
        int tests = 0;
        for (const SuiteResult& suite : QCoro::waitFor(testRunner().runAll())) {
            for (const TestResult& test : suite.tests) {
                ++tests;
                QVERIFY2(test.passed, qPrintable(suite.name + ": " + test.name + ": " + test.error));
            }
        }
        QCOMPARE(tests, 1 + 6 + 7 + 9 + 1 + 2 + 10 + 6 + 2 + 3);
    }

    // The encryptors the suites round-trip through open what an independent implementation sealed, and the
    // key tree gives its steps: a suite passing here means the formats agree, not only that they are
    // symmetric.
    void theSuitesEncryptorsAgreeWithTheReferenceVectors() {
        QFile file(QStringLiteral(TANDRY_SOURCE_DIR "/client/encryption/tests/data/crypto.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject vectors = QJsonDocument::fromJson(file.readAll()).object();
        const auto field = [&](const char* section, const char* name) {
            return vectors.value(QLatin1String(section)).toObject().value(QLatin1String(name)).toString();
        };
        const auto base64 = [&](const char* section, const char* name) {
            return QByteArray::fromBase64(field(section, name).toLatin1());
        };
        const QByteArray secret = QByteArray::fromHex(field("accountSecret", "hex").toLatin1());

        const QJsonObject pair = vectors.value(QLatin1String("contentKeyPair")).toObject();
        const QJsonArray steps = pair.value(QLatin1String("steps")).toArray();
        const tandry::KeyTreeNode root =
            tandry::deriveSecretKeyTreeRoot(secret, pair.value(QLatin1String("usage")).toString());
        QCOMPARE(root.key.toByteArray().toHex(),
                 steps[0].toObject().value(QLatin1String("key")).toString().toLatin1());
        QCOMPARE(root.chainCode.toByteArray().toHex(),
                 steps[0].toObject().value(QLatin1String("chainCode")).toString().toLatin1());

        const auto secretBox = tandry::SecretBoxEncryption::create(secret);
        const auto sealedBySecretBox = secretBox->open({base64("secretboxEnvelope", "envelope")});
        QCOMPARE(sealedBySecretBox.value(0).value_or(QByteArray()),
                 field("secretboxEnvelope", "plaintext").toUtf8());

        const auto box =
            tandry::BoxEncryption::create(QByteArray::fromHex(field("contentKeyPair", "seed").toLatin1()));
        QCOMPARE(box->open({base64("boxEnvelope", "envelope")}).value(0).value_or(QByteArray()),
                 base64("boxEnvelope", "plaintext"));

        const auto aes = tandry::AES256Encryption::create(base64("aesEnvelope", "key"));
        const auto opened = aes->decrypt({base64("aesEnvelope", "envelope")}).value(0);
        QVERIFY(opened.has_value());
        QCOMPARE(QJsonDocument(opened->toObject()).toJson(QJsonDocument::Compact),
                 QJsonDocument::fromJson(field("aesEnvelope", "plaintext").toUtf8())
                     .toJson(QJsonDocument::Compact));
    }
};

QTEST_GUILESS_MAIN(TestRunnerTest)
#include "test_test_runner.moc"
