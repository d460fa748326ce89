/*
 * Runs the key-value, artifact, service, friends and feed calls against a StandIn server and
 * checks the values returned and the exact failure texts. One client and one account, made in
 * initTestCase, serve the whole run. Qt Test calls the slots in the order they are declared, so
 * what one leaves on the server is there for the next. waitFor runs a task to its end and gives
 * its value, while failureOf gives the text of its failure, empty when it succeeded.
 */
#include "connection/artifacts_client.h"
#include "connection/feed_client.h"
#include "connection/friends_client.h"
#include "connection/kv_client.h"
#include "connection/log.h"
#include "connection/services_client.h"
#include "connection/tandry_error.h"
#include "standin.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

class KvAndRestTest : public QObject {
    Q_OBJECT
    StandIn standIn;
    Log log;
    int requests = 0;
    std::unique_ptr<RestClient> client;
    StandIn::Account account;
    AuthCredentials credentials;

private slots:
    void initTestCase() {
        // A failure in initTestCase makes Qt Test skip the test functions, so they don't run with
        // a null client.
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
        // Counting server address reads counts requests; a retry would loop with no wait.
        client = std::make_unique<RestClient>(
            RestClient::Dependencies{standIn.network(),
                                     [this] {
                                         ++requests;
                                         return standIn.url();
                                     },
                                     &log, createBackoff({{}, 1000, [] { return 0.0; }, {}})});
        account = standIn.createAccount();
        credentials = {account.token, account.secret};
    }

    // A key starts at version 1 and a write that names the current version raises it by one, so
    // the two writes give 1 and 2.
    void kvVersionsAndConflicts() {
        QCOMPARE(QCoro::waitFor(kvSet(*client, credentials, "todo.a", "v1")), qint64(1));
        QCOMPARE(QCoro::waitFor(kvSet(*client, credentials, "todo.a", "v2", 1)), qint64(2));
        // A new-key write of an existing key, and a stale version, both fail with the first error's text.
        QCOMPARE(failureOf(kvSet(*client, credentials, "todo.a", "v3")),
                 QStringLiteral("Failed to set key \"todo.a\": version-mismatch (current version: 2)"));
        QCOMPARE(failureOf(kvSet(*client, credentials, "todo.a", "v3", 1)),
                 QStringLiteral("Failed to set key \"todo.a\": version-mismatch (current version: 2)"));
        // Value and version are still those of the second write, which shows that the two refused
        // writes changed nothing.
        QCOMPARE(QCoro::waitFor(kvGet(*client, credentials, "todo.a")),
                 std::optional<KvEntry>({"todo.a", "v2", 2}));

        QCOMPARE(failureOf(kvDelete(*client, credentials, "todo.a", 1)),
                 QStringLiteral("Failed to delete key \"todo.a\": version-mismatch (current version: 2)"));
        // Besides testing the delete, this clears the key away: the next test counts every key of
        // the account.
        QCOMPARE(failureOf(kvDelete(*client, credentials, "todo.a", 2)), QString());
        QCOMPARE(QCoro::waitFor(kvGet(*client, credentials, "todo.a")), std::nullopt);
    }

    void kvKeysAreOneSegmentAndListsFilter() {
        // Unless encoded, the slashes would split the path, "?" would start a query and "#" a
        // fragment. Reading the value back under the same key shows that it travelled as one
        // segment.
        const QString odd = "rooms./with space/and?query#frag";
        QCOMPARE(QCoro::waitFor(kvSet(*client, credentials, odd, "x")), qint64(1));
        QCOMPARE(QCoro::waitFor(kvGet(*client, credentials, odd))->value, QStringLiteral("x"));
        QCOMPARE(QCoro::waitFor(kvSet(*client, credentials, "rooms.b", "y")), qint64(1));
        QCOMPARE(QCoro::waitFor(kvSet(*client, credentials, "other", "z")), qint64(1));

        const QList<KvEntry> rooms = QCoro::waitFor(kvGetByPrefix(*client, credentials, "rooms."));
        QCOMPARE(rooms.size(), 2);
        // The odd key is first both by time of writing and by character order, "/" being before
        // "b", so either order passes.
        QCOMPARE(rooms.at(0).key, odd);
        // Two keys match the prefix, and the limit of 1 cuts the list to one.
        QCOMPARE(QCoro::waitFor(kvList(*client, credentials, KvListOptions{"rooms.", 1})).size(), 1);
        QCOMPARE(QCoro::waitFor(kvList(*client, credentials, KvListOptions{"", std::nullopt})).size(), 3);

        const QList<KvEntry> bulk =
            QCoro::waitFor(kvBulkGet(*client, credentials, {"rooms.b", "other", "missing"}));
        // Three keys were asked for; the unknown one is left out of the answer and does not fail
        // the call.
        QCOMPARE(bulk.size(), 2);
    }

    void kvLimitsFailWithoutARequest_data() {
        QTest::addColumn<bool>("mutate");
        QTest::addColumn<QString>("error");
        QTest::newRow("mutate") << true << "Cannot mutate more than 100 keys at once";
        QTest::newRow("bulk get") << false << "Cannot bulk get more than 100 keys at once";
    }

    void kvLimitsFailWithoutARequest() {
        QFETCH(bool, mutate);
        QFETCH(QString, error);
        QList<KvMutation> mutations;
        QStringList keys;
        // 101 entries, one past the limit.
        for (int i = 0; i < 101; ++i) {
            // The row's tag starts the key ("mutate.0", "bulk get.0"). Both rows store their batch
            // of 100 below, so without it the second row would meet keys that the first had
            // already created.
            const QString key =
                QStringLiteral("%1.%2").arg(QString::fromLatin1(QTest::currentDataTag())).arg(i);
            mutations.append({key, QStringLiteral("v"), -1});
            keys.append(key);
        }
        // Taken ahead of the refused call and the two empty ones; the counter being equal
        // afterwards shows that none of the three read the server address.
        const int before = requests;
        QCOMPARE(mutate ? failureOf(kvMutate(*client, credentials, mutations))
                        : failureOf(kvBulkGet(*client, credentials, keys)),
                 error);
        // Empty batches answer at once too.
        QCOMPARE(QCoro::waitFor(kvMutate(*client, credentials, {})).value("success").toBool(), true);
        QCOMPARE(QCoro::waitFor(kvBulkGet(*client, credentials, {})).size(), 0);
        QCOMPARE(requests, before);

        // Exactly 100 is allowed, and all-or-nothing on the server.
        mutations.removeLast();
        QCOMPARE(QCoro::waitFor(kvMutate(*client, credentials, mutations)).value("results").toArray().size(),
                 100);
    }

    void artifactsNamedAnswers() {
        // An id with slashes and dots in it must end as a plain "not found", like any unknown id.
        QCOMPARE(failureOf(fetchArtifact(*client, credentials, "nope/../x")),
                 QStringLiteral("Artifact not found"));
        const QJsonObject body{
            {"id", "a1"}, {"header", "aGVhZGVy"}, {"body", "Ym9keQ=="}, {"dataEncryptionKey", "AA=="}};
        QCOMPARE(QCoro::waitFor(createArtifact(*client, credentials, body)).value("headerVersion").toInt(),
                 1);
        // The same body again, so the id is already taken.
        QCOMPARE(failureOf(createArtifact(*client, credentials, body)),
                 QStringLiteral("Artifact ID already exists"));
        // The artifact was created with header version 1, so expecting 7 cannot match. This
        // conflict comes back as a result with `success` false, not as an exception, which is why
        // waitFor is used here.
        const QJsonObject stale{{"header", "bmV3"}, {"expectedHeaderVersion", 7}};
        const QJsonObject result = QCoro::waitFor(updateArtifact(*client, credentials, "a1", stale));
        QCOMPARE(result.value("success").toBool(), false);
        QCOMPARE(result.value("error").toString(), QStringLiteral("version-mismatch"));
        // Still one artifact after the refused duplicate and the refused update.
        QCOMPARE(QCoro::waitFor(fetchArtifacts(*client, credentials)).size(), 1);
        QCOMPARE(failureOf(deleteArtifact(*client, credentials, "a1")), QString());
        const int before = requests;
        QCOMPARE(failureOf(deleteArtifact(*client, credentials, "a1")), QStringLiteral("Artifact not found"));
        QCOMPARE(requests, before + 1); // one request, no retry
    }

    void servicesNamedAnswers() {
        // The order matters: this first disconnect has to come before the account is connected,
        // and the later one needs the connection made in between.
        QCOMPARE(failureOf(disconnectService(*client, credentials, "openai")),
                 QStringLiteral("openai account not connected"));
        QCOMPARE(failureOf(connectService(*client, credentials, "openai", QJsonObject{{"access", "x"}})),
                 QString());
        QCOMPARE(failureOf(disconnectService(*client, credentials, "openai")), QString());
        QCOMPARE(failureOf(disconnectGitHub(*client, credentials)),
                 QStringLiteral("GitHub account not connected"));
        // The lambda takes the client and credentials as parameters, because a coroutine keeps its
        // parameters in its own frame, whereas captures stay in the lambda object. It catches the
        // error itself so as to check canTryAgain along with the text.
        const QString github =
            QCoro::waitFor([](const RestClient& c, AuthCredentials cr) -> QCoro::Task<QString> {
                try {
                    co_await getGitHubOAuthParams(c, cr, QStringLiteral("web"));
                } catch (const TandryError& error) {
                    co_return error.message() + (error.canTryAgain() ? " (retryable)" : " (final)");
                }
                // Reached only if the call succeeds; the empty text then fails the comparison
                // below.
                co_return QString();
            }(*client, credentials));
        QCOMPARE(github, QStringLiteral("GitHub OAuth not configured (final)"));
    }

    void usersFriendsAndFeed() {
        const StandIn::Account other = standIn.createAccount();
        const std::optional<QJsonObject> profile =
            QCoro::waitFor(getUserProfile(*client, credentials, other.id));
        QVERIFY(profile);
        QCOMPARE(profile->value("id").toString(), other.id);
        // An unknown user is an empty result, not a failure, and so is a friend request to one
        // further down.
        QCOMPARE(QCoro::waitFor(getUserProfile(*client, credentials, "missing user")), std::nullopt);
        const auto added = QCoro::waitFor(sendFriendRequest(*client, credentials, other.id));
        QVERIFY(added);
        QCOMPARE(added->value("status").toString(), QStringLiteral("requested"));
        // The list already holds the other account although it has only been asked and has not
        // accepted.
        QCOMPARE(QCoro::waitFor(getFriendsList(*client, credentials)).size(), 1);
        QCOMPARE(QCoro::waitFor(sendFriendRequest(*client, credentials, "missing")), std::nullopt);
        const QJsonArray found = QCoro::waitFor(
            searchUsersByUsername(*client, credentials, profile->value("username").toString()));
        QCOMPARE(found.size(), 1);

        standIn.control("POST", "/control/accounts/" + account.id + "/feed",
                        QJsonObject{{"body", QJsonObject{{"kind", "text"}, {"text", "hello"}}}});
        // Earlier calls share this log, and the comparison below expects the feed's line alone.
        log.clear();
        const FeedPage page =
            QCoro::waitFor(fetchFeed(*client, credentials, FeedOptions{5, std::nullopt, std::nullopt}));
        QCOMPARE(page.items.size(), 1);
        // A missing counter would read as 0 and fail here too.
        QVERIFY(page.items.first().toObject().value("counter").toDouble() > 0);
        QCOMPARE(log.getLogs(), QStringList{"📰 Fetching feed: " + standIn.url() + "/v1/feed?limit=5"});
        // The account's token must not appear in the log.
        for (const QString& line : log.getLogs())
            QVERIFY(!line.contains(account.token));
    }
};

QTEST_GUILESS_MAIN(KvAndRestTest)
#include "test_kv_and_rest.moc"
