/*
 * Runs REST operations against a scripted local HTTP server and checks which answers lead to a
 * retry, a result, a null or a failure. A table row gives an operation and a script: answersOf
 * turns the script into server answers, clientFor builds a client that records its retry waits
 * instead of sleeping, and runOperation folds the result or the exception into one text. That
 * text, the number of requests and the list of waits together show how often the client tried and
 * how it ended. Separate tests cover a client without retries and the exact form of the requests.
 */
#include "connection/artifacts_client.h"
#include "connection/feed_client.h"
#include "connection/friends_client.h"
#include "connection/kv_client.h"
#include "connection/services_client.h"
#include "connection/tandry_error.h"
#include "support/scripted_http_server.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {

// requestForm expects the first value back as the bearer token of the request.
const AuthCredentials kCredentials{QStringLiteral("tok-1"), QStringLiteral("c2VjcmV0")};

// The null fields are part of a valid profile: the search row that uses it counts one user, while
// the entry lacking a username is left out.
const char* kProfile =
    R"({"id":"u1","firstName":"Ada","lastName":null,"avatar":null,"username":"ada","bio":null,"status":"none"})";

// "500", "200 {...}"; "refused" stands for an attempt that finds no server at all.
QList<ScriptedHttpServer::Answer> answersOf(const QStringList& script) {
    QList<ScriptedHttpServer::Answer> answers;
    for (const QString& line : script) {
        // Splits at the first space alone, so a body may contain spaces: "502 oops" gives 502 and
        // "oops". Without a space the index is -1, for which left() returns the whole text and the
        // body stays empty. The word "refused" would become status 0, so retryRule takes it out
        // beforehand.
        const qsizetype space = line.indexOf(' ');
        answers.append({line.left(space).toInt(), space < 0 ? QByteArray() : line.mid(space + 1).toUtf8()});
    }
    return answers;
}

// One client operation by name, its outcome as text: the result in short, or "!" and the failure.
QCoro::Task<QString> runOperation(const RestClient& client, QString operation) {
    // Failures of the operations arrive as exceptions; caught here, they become text that a table
    // row can compare like a result.
    try {
        // Options are named before use: gcc 12 destroys a braced temporary twice inside a co_await.
        const KvListOptions listOptions;
        const FeedOptions feedOptions;
        if (operation == "kvList")
            co_return QString::number((co_await kvList(client, kCredentials, listOptions)).size()) +
                " entries";
        if (operation == "kvGet") {
            const auto entry = co_await kvGet(client, kCredentials, "k");
            // A value "x" at version 4 reads "x@4"; a missing key reads "null", which keeps it
            // apart from a failure with its "!".
            co_return entry ? entry->value + "@" + QString::number(entry->version) : QStringLiteral("null");
        }
        if (operation == "kvSet")
            co_return QString::number(co_await kvSet(client, kCredentials, "k", "v"));
        if (operation == "fetchArtifacts")
            co_return QString::number((co_await fetchArtifacts(client, kCredentials)).size()) + " artifacts";
        if (operation == "deleteArtifact") {
            // The call yields no value to print, so the fixed word just says that it returned
            // without throwing.
            co_await deleteArtifact(client, kCredentials, "a1");
            co_return QStringLiteral("deleted");
        }
        if (operation == "fetchFeed")
            co_return QString::number((co_await fetchFeed(client, kCredentials, feedOptions)).items.size()) +
                " items";
        if (operation == "searchUsers")
            co_return QString::number((co_await searchUsersByUsername(client, kCredentials, "ada")).size()) +
                " users";
        if (operation == "sendFriendRequest") {
            const auto profile = co_await sendFriendRequest(client, kCredentials, "u1");
            co_return profile ? profile->value("id").toString() : QStringLiteral("null");
        }
        if (operation == "disconnectService") {
            co_await disconnectService(client, kCredentials, "openai");
            co_return QStringLiteral("disconnected");
        }
    } catch (const std::exception& error) {
        co_return "!" + errorMessage(error);
    }
    // A misspelt operation in a row ends here and fails the comparison instead of passing
    // unnoticed.
    co_return QStringLiteral("unknown operation");
}

} // namespace

class RestClientTest : public QObject {
    Q_OBJECT

    QNetworkAccessManager network;

    // The first `refused` attempts go to a port where nothing listens.
    RestClient clientFor(const ScriptedHttpServer& server, QList<int>* waits, int refused = 0) {
        BackoffOptions retry;
        // A fixed random value makes the waits predictable: retryRule expects 500 ms before each
        // retry.
        retry.random = [] {
            return 0.5;
        };
        // Notes the wait and finishes without suspending, so retries follow one another at once
        // and the test takes no real waiting time.
        retry.delay = [waits](int ms) -> QCoro::Task<> {
            waits->append(ms);
            co_return;
        };
        // The lambda counts down its own copy of `refused` whenever the client asks for the
        // address. With 2, the first two attempts get the dead port and the third gets the server.
        // This relies on the client asking anew for each attempt rather than keeping the first
        // address.
        auto address = [&server, refused]() mutable {
            return refused-- > 0 ? QStringLiteral("http://127.0.0.1:1") : server.endpoint();
        };
        return RestClient({&network, address, nullptr, createBackoff(retry)});
    }

private slots:
    void retryRule_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("outcome");
        // Counts refused attempts too, although the server never sees those.
        QTest::addColumn<int>("attempts");

        const QString entry = R"(200 {"items":[{"key":"a","value":"x","version":1}]})";
        QTest::newRow("unexpected statuses are retried")
            << "kvList" << QStringList{"500", "502 oops", entry} << "1 entries" << 3;
        QTest::newRow("an unreachable server is retried")
            << "kvGet" << QStringList{"refused", "refused", R"(200 {"value":"x","version":4})"} << "x@4" << 3;
        // Status 200 is not enough: a body that does not parse counts as a failed attempt.
        QTest::newRow("an answer that is not JSON is retried")
            << "kvList" << QStringList{"200 <html>", R"(200 {"items":[]})"} << "0 entries" << 2;
        // The same 404 ends kvGet and deleteArtifact at once, and 409 ends kvSet. Which statuses
        // are final depends on the operation, and fetchArtifacts retries both.
        QTest::newRow("a status the row does not name is retried")
            << "fetchArtifacts" << QStringList{"404", "409", "200 []"} << "0 artifacts" << 3;
        QTest::newRow("not found read gives null at once") << "kvGet" << QStringList{"404"} << "null" << 1;
        QTest::newRow("not found delete fails at once")
            << "deleteArtifact" << QStringList{"404"} << "!Artifact not found" << 1;
        // The message takes its reason and the current version 3 from the body, so a 409 has to be
        // parsed rather than treated as an unexpected status.
        QTest::newRow("conflict is the result")
            << "kvSet"
            << QStringList{R"(409 {"success":false,"errors":[{"key":"k","error":"version-mismatch","version":3}]})"}
            << R"(!Failed to set key "k": version-mismatch (current version: 3))" << 1;
        // Unlike a body that is not JSON, valid JSON of the wrong shape fails at the first
        // attempt.
        QTest::newRow("feed without hasMore is not retried")
            << "fetchFeed" << QStringList{R"(200 {"items":[]})"} << "!Invalid feed response format" << 1;
        // One incomplete entry is dropped from the list; it does not fail the whole search.
        QTest::newRow("search entry without username")
            << "searchUsers" << QStringList{R"(200 {"users":[{"id":"u1","firstName":"Ada"}]})"} << "0 users"
            << 1;
        QTest::newRow("search with a valid profile")
            << "searchUsers" << QStringList{QStringLiteral(R"(200 {"users":[%1]})").arg(kProfile)}
            << "1 users" << 1;
        QTest::newRow("friend request answers the profile")
            << "sendFriendRequest" << QStringList{"200 " + QString::fromLatin1(kProfile)} << "u1" << 1;
        QTest::newRow("friend request to nobody") << "sendFriendRequest" << QStringList{"404"} << "null" << 1;
        // The text in the server's `error` field takes the place of a message made by the client.
        QTest::newRow("service not connected, server's words")
            << "disconnectService" << QStringList{R"(404 {"error":"No such link"})"} << "!No such link" << 1;
        // With status 200 the `success` field still decides, and without a text from the server
        // the message names the service.
        QTest::newRow("service answer without success")
            << "disconnectService" << QStringList{R"(200 {"success":false})"}
            << "!Failed to disconnect openai account" << 1;
    }

    void retryRule() {
        QFETCH(QString, operation);
        QFETCH(QStringList, script);
        QFETCH(QString, outcome);
        QFETCH(int, attempts);
        // removeAll both strips the word and returns how often it stood there. Its position is
        // lost, which fits only scripts that put it first, since clientFor refuses the first
        // attempts.
        const int refused = int(script.removeAll(QStringLiteral("refused")));
        ScriptedHttpServer server;
        server.script(answersOf(script));
        QList<int> waits;
        const RestClient client = clientFor(server, &waits, refused);
        QCOMPARE(QCoro::waitFor(runOperation(client, operation)), outcome);
        // In the unreachable server row, 3 attempts minus 2 refused leave 1 request at the server.
        QCOMPARE(server.requests().size(), attempts - refused);
        // Each retry waited round(0.5 * 1000) ms first.
        QCOMPARE(waits, QList<int>(attempts - 1, 500));
    }

    // A refresh runner's client makes one attempt: the failure reaches the runner, whose backoff is the one
    // retry; named answers end the call as with retries.
    void withoutRetryTheFirstFailureReachesTheCaller() {
        ScriptedHttpServer server;
        const RestClient once({&network, [&server] { return server.endpoint(); }, nullptr, Backoff{}, false});
        // The second answer is a trap: a client that retried would use it up in the first call and
        // report "0 entries" instead of the failure. Here it is left for the second call.
        server.script(answersOf({"500", R"(200 {"items":[]})"}));
        QCOMPARE(QCoro::waitFor(runOperation(once, "kvList")), QString("!Unexpected status 500"));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(QCoro::waitFor(runOperation(once, "kvList")), QString("0 entries"));
        server.script(answersOf({"404"}));
        QCOMPARE(QCoro::waitFor(runOperation(once, "kvGet")), QString("null"));
        // The count runs on across both scripts: 500, 200 and 404 make three requests for three
        // calls.
        QCOMPARE(server.requests().size(), 3);
    }

    void requestForm() {
        ScriptedHttpServer server;
        QList<int> waits;
        const RestClient client = clientFor(server, &waits);
        server.script(answersOf({R"(200 {"value":"x","version":1})"}));
        // The key holds characters with a meaning in a URL. Unescaped, the slash would add a path
        // segment and the question mark would start a query; the dot needs no escape and stays.
        QCoro::waitFor(kvGet(client, kCredentials, "rooms./a b?c"));
        const ScriptedHttpServer::Request get = server.requests().last();
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.target, QByteArray("/v1/kv/rooms.%2Fa%20b%3Fc"));
        QCOMPARE(get.headers.value("authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(get.headers.value("content-type"), QByteArray("application/json"));

        server.script(answersOf({R"(200 {"success":true,"results":[{"key":"k","version":1}]})"}));
        QCOMPARE(QCoro::waitFor(kvSet(client, kCredentials, "k", "v")), qint64(1));
        const ScriptedHttpServer::Request post = server.requests().last();
        QCOMPARE(post.target, QByteArray("/v1/kv"));
        // Compared byte by byte, so the field order and the compact form count as well. The call
        // gives no version, and -1 is sent in its place.
        QCOMPARE(post.body, QByteArray(R"({"mutations":[{"key":"k","value":"v","version":-1}]})"));

        server.script(answersOf({R"(200 {"items":[]})"}));
        // A limit of 0 is a value and is sent, while the empty text adds no parameter.
        QCoro::waitFor(kvList(client, kCredentials, {"", 0}));
        QCOMPARE(server.requests().last().target, QByteArray("/v1/kv?limit=0"));
        // All three requests succeeded at the first attempt, so no retry wait was recorded.
        QVERIFY(waits.isEmpty());
    }
};

QTEST_GUILESS_MAIN(RestClientTest)
#include "test_rest_client.moc"
