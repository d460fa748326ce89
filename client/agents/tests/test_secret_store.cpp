/*
 * Checks where a secret ends up, with a scripted keychain whose one outcome picks the route. Ok
 * keeps the secret in the keychain, Unavailable moves the store to a private file, Failed fails
 * the call without writing a file, and fileOnly passes the keychain by. Each test has its own
 * temporary directory, so no fallback file is shared, and QCoro::waitFor runs each coroutine to
 * its end.
 */
#include "agents/secret_store.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::agents;

namespace {

// A keychain that answers every call with one outcome and keeps what it was given.
class ScriptedKeychain : public Keychain {
public:
    explicit ScriptedKeychain(Outcome outcome)
        : outcome(outcome) {}
    // The first argument is ignored, so entries are told apart by key alone. Bytes come back only
    // with Ok.
    QCoro::Task<Answer> read(QString, QString key) override {
        ++calls;
        co_return Answer{outcome, outcome == Outcome::Ok ? stored.value(key) : QByteArray()};
    }
    QCoro::Task<Answer> write(QString, QString key, QByteArray value) override {
        ++calls;
        // A refused write leaves no trace, so tests can read `stored` as what the keychain really
        // took.
        if (outcome == Outcome::Ok)
            stored.insert(key, value);
        co_return Answer{outcome, {}};
    }
    QCoro::Task<Answer> remove(QString, QString key) override {
        ++calls;
        stored.remove(key);
        co_return Answer{outcome, {}};
    }
    Outcome outcome;
    QHash<QString, QByteArray> stored;
    // Counts reads, writes and removals alike, including those that are refused.
    int calls = 0;
};

} // namespace

class TestSecretStore : public QObject {
    Q_OBJECT
private slots:
    void keychainWhenItRuns() {
        QTemporaryDir dir;
        ScriptedKeychain keychain(Keychain::Outcome::Ok);
        // The store gets the keychain's address, so the keychain is declared first and outlives
        // it.
        SecretStore store({QStringLiteral("Tandry-test"), dir.path(), &keychain});
        QVERIFY(QCoro::waitFor(store.write("gw", "tok-1")));
        QCOMPARE(keychain.stored.value("gw"), QByteArray("tok-1"));
        QVERIFY(!QFile::exists(store.fallbackPath("gw")));
        QCOMPARE(QCoro::waitFor(store.read("gw")).value_or(""), QString("tok-1"));
        QVERIFY(QCoro::waitFor(store.write("gw", ""))); // blank removes it
        QVERIFY(!keychain.stored.contains("gw"));
    }

    void privateFileWithoutAKeychainService() {
        QTemporaryDir dir;
        ScriptedKeychain keychain(Keychain::Outcome::Unavailable);
        SecretStore store({QStringLiteral("Tandry-test"), dir.path(), &keychain});
        QVERIFY(QCoro::waitFor(store.write("gw", "tok-2")));
        QVERIFY(store.usingFallbackFile());
        QFile file(store.fallbackPath("gw"));
        QVERIFY(file.exists());
        // The mask leaves out the owner's bits; what must be clear is any access for group and
        // others.
        QCOMPARE(file.permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        // Taken after the write, which may ask the keychain, so that the comparison below covers
        // the read alone.
        const int calls = keychain.calls;
        QCOMPARE(QCoro::waitFor(store.read("gw")).value_or(""), QString("tok-2"));
        QCOMPARE(keychain.calls, calls); // the keychain is not asked again
    }

    // Failed is not treated like Unavailable: the write reports failure and the secret must not
    // reach the disk by another way.
    void aRefusingKeychainNeverFallsBackToAFile() {
        QTemporaryDir dir;
        ScriptedKeychain keychain(Keychain::Outcome::Failed);
        SecretStore store({QStringLiteral("Tandry-test"), dir.path(), &keychain});
        QVERIFY(!QCoro::waitFor(store.write("gw", "tok-3")));
        QVERIFY(!QFile::exists(store.fallbackPath("gw")));
        QVERIFY(!QCoro::waitFor(store.read("gw")));
    }

    void fileOnlyNeverAsksTheKeychain() {
        QTemporaryDir dir;
        // This keychain would answer Ok, so a count of zero is due to the option and not to a
        // keychain that is missing.
        ScriptedKeychain keychain(Keychain::Outcome::Ok);
        SecretStore::Options options{QStringLiteral("Tandry-test"), dir.path(), &keychain};
        options.fileOnly = true;
        SecretStore store(options);
        QVERIFY(QCoro::waitFor(store.write("gw", "tok-4")));
        QCOMPARE(keychain.calls, 0);
        QCOMPARE(QCoro::waitFor(store.read("gw")).value_or(""), QString("tok-4"));
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "test_secret_store.moc"
