#include "connection/auth.h"
#include "connection/auth_context.h"
#include "connection/channel_request.h"
#include "connection/deferred.h"
#include "connection/tandry_error.h"
#include "connection/token_storage.h"
#include "encryption/encoding.h"
#include "encryption/random_source.h"
#include "support/manual_scheduler.h"
#include "support/scripted_http_server.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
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

// A keychain whose every answer the test chooses; it keeps what it is given while it answers Ok.
class ScriptedKeychain final : public Keychain {
public:
    Outcome readOutcome = Outcome::Ok, writeOutcome = Outcome::Ok, removeOutcome = Outcome::Ok;
    std::optional<QByteArray> stored;

    QCoro::Task<Answer> read(QString, QString) override {
        if (readOutcome == Outcome::Ok && !stored)
            co_return Answer{Outcome::EntryNotFound, {}};
        co_return Answer{readOutcome, readOutcome == Outcome::Ok ? *stored : QByteArray()};
    }
    QCoro::Task<Answer> write(QString, QString, QByteArray value) override {
        if (writeOutcome == Outcome::Ok)
            stored = value;
        co_return Answer{writeOutcome, {}};
    }
    QCoro::Task<Answer> remove(QString, QString) override {
        if (removeOutcome == Outcome::Ok)
            stored.reset();
        co_return Answer{removeOutcome, {}};
    }
};

// A keychain whose reads answer only when the test settles them (a hung or locked service); the rest
// answers at once.
class SilentKeychain final : public Keychain {
public:
    QList<Deferred<Answer>> reads;

    QCoro::Task<Answer> read(QString, QString) override {
        const Deferred<Answer> answer;
        reads.append(answer);
        co_return co_await answer;
    }
    QCoro::Task<Answer> write(QString, QString, QByteArray) override { co_return Answer{}; }
    QCoro::Task<Answer> remove(QString, QString) override { co_return Answer{}; }
};

using KeychainOutcome = Keychain::Outcome;

} // namespace

Q_DECLARE_METATYPE(KeychainOutcome)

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
        QVERIFY_THROWS_EXCEPTION(ClientError, authChallenge(QByteArray(31, 'x')));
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
        } catch (const ClientError& error) {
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

    // Which store answers, for each keychain answer: the file holds what was written while no keychain ran.
    void keychainAnswersDecideWhereCredentialsAreRead_data() {
        QTest::addColumn<KeychainOutcome>("read");
        QTest::addColumn<bool>("inKeychain");
        QTest::addColumn<bool>("inFile");
        QTest::addColumn<QString>("expected"); // the token read, empty for none
        QTest::newRow("keychain holds them") << KeychainOutcome::Ok << true << true << "keychain";
        QTest::newRow("entry not found, file present") << KeychainOutcome::Ok << false << true << "file";
        QTest::newRow("entry not found, no file") << KeychainOutcome::Ok << false << false << "";
        QTest::newRow("no keychain service") << KeychainOutcome::Unavailable << false << true << "file";
        QTest::newRow("keychain refuses") << KeychainOutcome::Failed << false << true << "";
    }
    void keychainAnswersDecideWhereCredentialsAreRead() {
        QFETCH(KeychainOutcome, read);
        QFETCH(bool, inKeychain);
        QFETCH(bool, inFile);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        ScriptedKeychain keychain;
        keychain.readOutcome = read;
        if (inKeychain)
            keychain.stored = AuthCredentials{"keychain", "s"}.toJson();
        TokenStorage storage({"Tandry-test", dir.path(), TokenStorage::Backend::Auto, &keychain});
        if (inFile) {
            TokenStorage file({"Tandry-test", dir.path(), TokenStorage::Backend::FileOnly});
            QVERIFY(QCoro::waitFor(file.setCredentials({"file", "s"})));
        }
        const auto credentials = QCoro::waitFor(storage.getCredentials());
        QCOMPARE(credentials ? credentials->token : QString(), expected);
        QCOMPARE(storage.usingFallbackFile(), read == KeychainOutcome::Unavailable);
    }

    // A read that never answers ends at its time limit as a refusal does: no credentials (the file is not
    // read, nor does it take over), and the REST call waiting on it fails instead of hanging. A late answer
    // changes nothing; a prompt one cancels the limit.
    void aKeychainReadThatNeverAnswersEndsAtItsTimeLimit() {
        QTemporaryDir dir;
        TokenStorage file({"Tandry-test", dir.path(), TokenStorage::Backend::FileOnly});
        QVERIFY(QCoro::waitFor(file.setCredentials({"file", "s"})));
        SilentKeychain keychain;
        ManualScheduler scheduler;
        TokenStorage storage(
            {"Tandry-test", dir.path(), TokenStorage::Backend::Auto, &keychain, &scheduler, 1234});
        QNetworkAccessManager network;

        auto read = track([](TokenStorage* storage) -> QCoro::Task<QJsonValue> {
            const auto credentials = co_await storage->getCredentials();
            co_return credentials ? QJsonValue(credentials->token) : QJsonValue();
        }(&storage));
        auto call =
            track([](TokenStorage* storage, QNetworkAccessManager* network) -> QCoro::Task<QJsonValue> {
                // Named, not temporaries: gcc 12 destroys a temporary argument inside a co_await expression
                // twice.
                const QString endpoint = QStringLiteral("http://127.0.0.1:9");
                const QString path = QStringLiteral("/v1/sessions");
                ChannelRequestOptions options;
                co_await channelRequest(storage, network, endpoint, path, options);
                co_return QJsonValue("sent");
            }(&storage, &network));
        QCOMPARE(keychain.reads.size(), 2);
        QCOMPARE(scheduler.requested("keychain-read"), (QList<int>{1234, 1234}));
        QVERIFY(!read->done && !call->done);

        QVERIFY(scheduler.fire("keychain-read"));
        QVERIFY(scheduler.fire("keychain-read"));
        QVERIFY(read->done && call->done);
        QCOMPARE(read->value, std::optional(QJsonValue()));
        QCOMPARE(call->error, QStringLiteral("No authentication credentials"));
        QVERIFY(!storage.usingFallbackFile());

        for (const auto& late : std::as_const(keychain.reads))
            late.resolve({KeychainOutcome::Ok, AuthCredentials{"late", "s"}.toJson()});
        QCOMPARE(read->value, std::optional(QJsonValue()));

        auto prompt = track([](TokenStorage* storage) -> QCoro::Task<QJsonValue> {
            const auto credentials = co_await storage->getCredentials();
            co_return credentials ? QJsonValue(credentials->token) : QJsonValue();
        }(&storage));
        keychain.reads.last().resolve({KeychainOutcome::Ok, AuthCredentials{"keychain", "s"}.toJson()});
        QVERIFY(prompt->done);
        QCOMPARE(prompt->value, std::optional(QJsonValue("keychain")));
        QVERIFY(!scheduler.isPending("keychain-read"));
    }

    // The start-up's read waits for a slow keychain: no time limit, and its late answer is the answer.
    void theStartUpWaitsForASlowKeychain() {
        QTemporaryDir dir;
        SilentKeychain keychain;
        ManualScheduler scheduler;
        TokenStorage storage(
            {"Tandry-test", dir.path(), TokenStorage::Backend::Auto, &keychain, &scheduler, 1234});
        auto read = track([](TokenStorage* storage) -> QCoro::Task<QJsonValue> {
            const auto credentials = co_await storage->getCredentials(TokenStorage::Wait::AsLongAsItTakes);
            co_return credentials ? QJsonValue(credentials->token) : QJsonValue();
        }(&storage));
        QVERIFY(!scheduler.isPending("keychain-read"));
        QVERIFY(!read->done);
        keychain.reads.last().resolve({KeychainOutcome::Ok, AuthCredentials{"slow", "s"}.toJson()});
        QVERIFY(read->done);
        QCOMPARE(read->value, std::optional(QJsonValue("slow")));
    }

    void keychainAnswersDecideWritingAndRemoving() {
        QTemporaryDir dir;
        ScriptedKeychain keychain;
        TokenStorage storage({"Tandry-test", dir.path(), TokenStorage::Backend::Auto, &keychain});
        QFile stale(storage.fallbackPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        // A working keychain keeps them, and the secret is not left in a second place.
        QVERIFY(QCoro::waitFor(storage.setCredentials({"t", "s"})));
        QCOMPARE(keychain.stored, std::optional(AuthCredentials{"t", "s"}.toJson()));
        QVERIFY(!QFile::exists(storage.fallbackPath()));

        // A keychain that refuses to forget them: removal reports it.
        keychain.removeOutcome = KeychainOutcome::Failed;
        QVERIFY(!QCoro::waitFor(storage.removeCredentials()));
        QVERIFY(keychain.stored.has_value());

        // A keychain that refuses to write: nothing is written anywhere.
        keychain.writeOutcome = KeychainOutcome::Failed;
        QVERIFY(!QCoro::waitFor(storage.setCredentials({"t2", "s"})));
        QVERIFY(!QFile::exists(storage.fallbackPath()));
        QVERIFY(!storage.usingFallbackFile());

        // No keychain service: the file serves from then on, for every call.
        keychain.writeOutcome = KeychainOutcome::Unavailable;
        QVERIFY(QCoro::waitFor(storage.setCredentials({"t3", "s"})));
        QVERIFY(storage.usingFallbackFile());
        QCOMPARE(modeOf(storage.fallbackPath()), 0600);
        QCOMPARE(QCoro::waitFor(storage.getCredentials())->token, QStringLiteral("t3"));
        QVERIFY(QCoro::waitFor(storage.removeCredentials()));
        QVERIFY(!QFile::exists(storage.fallbackPath()));
    }

    void logoutThatCannotRemoveTheCredentialsFailsAndKeepsEverything() {
        QTemporaryDir dir;
        ScriptedKeychain keychain;
        TokenStorage storage({"Tandry-test", dir.path(), TokenStorage::Backend::Auto, &keychain});
        QVERIFY(QCoro::waitFor(storage.setCredentials({"t", "s"})));
        keychain.removeOutcome = KeychainOutcome::Failed;
        int cleared = 0, reloaded = 0;
        AuthContext context(&storage, AuthCredentials{"t", "s"},
                            {{},
                             [&] { ++cleared; },
                             [&] { ++cleared; },
                             [&] {
                                 ++reloaded;
                             }});
        QCOMPARE(failureOf(context.logout()), QStringLiteral("Failed to remove credentials"));
        QVERIFY(context.isAuthenticated());
        QCOMPARE(cleared + reloaded, 0);

        keychain.removeOutcome = KeychainOutcome::Ok;
        QCOMPARE(failureOf(context.logout()), QString());
        QVERIFY(!context.isAuthenticated());
        QCOMPARE(cleared, 2);
        QCOMPARE(reloaded, 1);
        QCOMPARE(QCoro::waitFor(storage.getCredentials()), std::nullopt);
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

    // A new account's secret is drawn fresh for each account, signs the token request, and is what gets
    // stored: a secret wiped too early would sign (and store) an all-zero key.
    void aNewAccountStoresTheSecretThatSignedIn() {
        ScriptedHttpServer server;
        const QString token = tokenWithPayload(R"({"sub":"acct"})");
        const QByteArray answer = QJsonDocument(QJsonObject{{"token", token}}).toJson();
        server.script({{200, answer}, {200, answer}});
        QTemporaryDir dir;
        TokenStorage storage({"Tandry-test", dir.path(), TokenStorage::Backend::FileOnly});
        QList<AuthCredentials> started;
        AuthContext context(&storage, std::nullopt,
                            {[&](AuthCredentials credentials) -> QCoro::Task<> {
                                 started.append(credentials);
                                 co_return;
                             },
                             {},
                             {},
                             {}});
        QNetworkAccessManager network;
        QVERIFY(QCoro::waitFor(createAccount(&context, &network, server.endpoint())));
        QVERIFY(QCoro::waitFor(createAccount(&context, &network, server.endpoint())));
        QCOMPARE(started.size(), 2);
        QCOMPARE(server.requests().size(), 2);
        QVERIFY(started.at(0).secret != started.at(1).secret);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(started.at(i).token, token);
            const auto secret = decodeBase64(started.at(i).secret, Base64Variant::Url);
            QVERIFY(secret);
            QCOMPARE(secret->size(), 32);
            QVERIFY(*secret != QByteArray(32, '\0'));
            const QJsonObject sent = QJsonDocument::fromJson(server.requests().at(i).body).object();
            QCOMPARE(sent.value("publicKey").toString(), encodeBase64(authChallenge(*secret).publicKey));
        }
        QCOMPARE(QCoro::waitFor(storage.getCredentials())->secret, started.at(1).secret);
        QVERIFY(context.isAuthenticated());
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
