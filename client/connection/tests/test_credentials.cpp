#include "connection/auth.h"
#include "connection/auth_context.h"
#include "connection/tandry_error.h"
#include "connection/token_storage.h"
#include "encryption/encoding.h"
#include "encryption/random_source.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sodium.h>
#include <sys/stat.h>

using namespace tandry;
using namespace tandry::testing;

namespace {

int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

QString tokenWithPayload(const QByteArray& payloadJson) {
    return "eyJhbGciOiJFZERTQSJ9." + encodeBase64(payloadJson, Base64Variant::Url) + ".c2ln";
}

} // namespace

class CredentialsTest : public QObject {
    Q_OBJECT

private slots:
    void challengeSignsUnderTheSecretsKey() {
        const QByteArray secret = randomBytes(32);
        const AuthChallenge first = authChallenge(secret);
        const AuthChallenge second = authChallenge(secret);
        QCOMPARE(first.publicKey, second.publicKey);
        QVERIFY(first.challenge != second.challenge);
        QVERIFY(first.signature != second.signature);
        for (const AuthChallenge& signed_ : {first, second}) {
            QCOMPARE(signed_.challenge.size(), 32);
            QCOMPARE(signed_.signature.size(), 64);
            QCOMPARE(crypto_sign_verify_detached(
                         reinterpret_cast<const unsigned char*>(signed_.signature.constData()),
                         reinterpret_cast<const unsigned char*>(signed_.challenge.constData()), 32,
                         reinterpret_cast<const unsigned char*>(signed_.publicKey.constData())),
                     0);
        }
        QVERIFY_THROWS_EXCEPTION(ConnectionError, authChallenge(QByteArray(31, 'x')));
    }

    void parseToken_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("result"); // "!" + message for a failure
        QTest::newRow("sub") << tokenWithPayload(R"({"sub":"acct-1","iat":1})") << "acct-1";
        // ">>?" encodes to "-" and "_" in base64url.
        QTest::newRow("url alphabet") << tokenWithPayload(R"({"sub":"a>>?b","x":"??>"})") << "a>>?b";
        QTest::newRow("numeric sub") << tokenWithPayload(R"({"sub":42})") << "!Invalid token";
        QTest::newRow("no sub") << tokenWithPayload(R"({"user":"x"})") << "!Invalid token";
        QTest::newRow("array payload") << tokenWithPayload(R"(["sub"])") << "!Invalid token";
        QTest::newRow("one part") << "abc"
                                  << "!Invalid token";
        QTest::newRow("not json") << tokenWithPayload("sub=1") << "!The token payload is not JSON";
        QTest::newRow("not base64url") << "a.$$$$$.c"
                                       << "!The token payload is not base64url";
    }

    void parseToken() {
        QFETCH(QString, token);
        QFETCH(QString, result);
        QString actual;
        try {
            actual = tandry::parseToken(token);
        } catch (const ConnectionError& error) {
            actual = "!" + error.message();
        }
        QCOMPARE(actual, result);
    }

    void fileStorageKeepsTheCredentialsJson() {
        QTemporaryDir dir;
        TokenStorage storage({"Tandry-test", dir.path() + "/nested", TokenStorage::Backend::FileOnly});
        QCOMPARE(QCoro::waitFor(storage.getCredentials()), std::nullopt);
        QVERIFY(QCoro::waitFor(storage.setCredentials({"tok.en.x", "c2VjcmV0"})));
        // Text that needs escaping survives the hand-written JSON.
        QCOMPARE(AuthCredentials::fromJson(AuthCredentials{"a\"b\\", "é\n"}.toJson()),
                 (AuthCredentials{"a\"b\\", "é\n"}));
        QFile file(storage.fallbackPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(R"({"token":"tok.en.x","secret":"c2VjcmV0"})"));
        QCOMPARE(modeOf(storage.fallbackPath()), 0600);
        QCOMPARE(QCoro::waitFor(storage.getCredentials()),
                 std::optional<AuthCredentials>({"tok.en.x", "c2VjcmV0"}));
        QVERIFY(QCoro::waitFor(storage.removeCredentials()));
        QVERIFY(!QFile::exists(storage.fallbackPath()));
        QCOMPARE(QCoro::waitFor(storage.getCredentials()), std::nullopt);
    }

    void brokenStoredEntryFails() {
        QTemporaryDir dir;
        TokenStorage storage({"Tandry-test", dir.path(), TokenStorage::Backend::FileOnly});
        QFile file(storage.fallbackPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{not json");
        file.close();
        QCOMPARE(failureOf(storage.getCredentials()),
                 QStringLiteral("Stored credentials are not valid JSON"));
    }

    void keychainOrFallbackRoundTrip() {
        // Whatever this machine offers (a keychain service, or none and so the file), the credentials
        // round-trip.
        QTemporaryDir dir;
        TokenStorage storage({"Tandry-test-" + QString::number(QCoreApplication::applicationPid()),
                              dir.path(), TokenStorage::Backend::Auto});
        QVERIFY(QCoro::waitFor(storage.setCredentials({"t", "s"})));
        QCOMPARE(QCoro::waitFor(storage.getCredentials()), std::optional<AuthCredentials>({"t", "s"}));
        QVERIFY(QCoro::waitFor(storage.removeCredentials()));
        QCOMPARE(QCoro::waitFor(storage.getCredentials()), std::nullopt);
        if (!storage.usingFallbackFile())
            QVERIFY(!QFile::exists(storage.fallbackPath()));
    }

    void failedSaveFailsLogin() {
        QTemporaryDir dir;
        QFile blocker(dir.path() + "/file");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The fallback folder cannot be made under a plain file.
        TokenStorage storage({"Tandry-test", dir.path() + "/file/sub", TokenStorage::Backend::FileOnly});
        bool synced = false;
        AuthContext context(&storage, std::nullopt,
                            {[&](AuthCredentials) -> QCoro::Task<> {
                                 synced = true;
                                 co_return;
                             },
                             {},
                             {},
                             {}});
        QCOMPARE(failureOf(context.login("t", "s")), QStringLiteral("Failed to save credentials"));
        QVERIFY(!synced);
        QVERIFY(!context.isAuthenticated());
    }

    void startingWithStoredCredentialsIsSignedIn() {
        QTemporaryDir dir;
        TokenStorage storage({"Tandry-test", dir.path(), TokenStorage::Backend::FileOnly});
        {
            AuthContext context(&storage, AuthCredentials{"t", "s"}, {});
            QVERIFY(context.isAuthenticated());
            QCOMPARE(getCurrentAuth()->credentials->token, QStringLiteral("t"));
        }
        QCOMPARE(getCurrentAuth(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(CredentialsTest)
#include "test_credentials.moc"
