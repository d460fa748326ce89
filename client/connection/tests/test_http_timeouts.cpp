/*
 * Makes calls through several client layers against a silent server and checks that each one ends
 * by a time-out. failureText turns a call into a task that yields its error text, started() sets
 * that task going and returns a slot, and the test polls the slot while the event loop runs. The
 * server and the network manager are shared by the tests, and the manager's 200 ms limit must be
 * in place before the first of them runs.
 */
#include "connection/api_socket.h"
#include "connection/auth.h"
#include "connection/device_link.h"
#include "connection/rest_client.h"
#include "connection/token_storage.h"
#include "support/manual_scheduler.h"
#include "support/silent_server.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace tandry;
using namespace tandry::testing;

namespace {

// Finds no sealer for any id, which lets the socket be initialized without key material.
struct NoKeys final : RemoteCallKeys {
    std::optional<RawSealer> sessionSealer(const QString&) override { return std::nullopt; }
    std::optional<RawSealer> machineSealer(const QString&) override { return std::nullopt; }
};

// Starts the task on the loop; the text it ended with ("" for success) once it ends.
std::shared_ptr<std::optional<QString>> started(QCoro::Task<QString> task) {
    // Owned by both the caller and the coroutine frame: if the test gives up first, a late result
    // still has a place to go. It holds no value while the task runs.
    auto ended = std::make_shared<std::optional<QString>>();
    // The coroutine runs at once up to its first suspension, and dropping the returned task does
    // not cancel it.
    [](QCoro::Task<QString> task, std::shared_ptr<std::optional<QString>> ended) -> QCoro::Task<> {
        *ended = co_await task;
    }(std::move(task), ended);
    return ended;
}

// Needed in front of started(), which catches nothing: an exception there would leave the slot
// empty, and the test would wait out its full 5 s. The value of a successful call is dropped.
template <typename T> QCoro::Task<QString> failureText(QCoro::Task<T> task) {
    try {
        co_await task;
    } catch (const std::exception& error) {
        co_return errorMessage(error);
    }
    co_return QString();
}

} // namespace

// Every HTTP call ends against a server that accepts and never answers.
class HttpTimeoutsTest : public QObject {
    Q_OBJECT

    SilentServer server;
    QNetworkAccessManager network;
    QTemporaryDir dir;

    LinkServer link() {
        return {&network, [this] {
                    return server.endpoint();
                }};
    }

private slots:
    void initTestCase() {
        network.setTransferTimeout(200); // stands in for the ordinary 30 s
    }

    void everyCallEndsWhenTheServerNeverAnswers() {
        TokenStorage tokens({"Tandry-test", dir.path(), TokenStorage::Backend::FileOnly});
        QVERIFY(QCoro::waitFor(tokens.setCredentials({"t", "s"})));
        ManualScheduler scheduler; // keeps the channel's own connection attempt from going anywhere
        ApiSocket socket(ApiSocket::Dependencies{&tokens, &network, nullptr, &scheduler, [] {
                                                     return 0.0;
                                                 }});
        socket.initialize({server.endpoint(), "t"}, std::make_shared<NoKeys>());

        QStringList restErrors;
        BackoffOptions retry;
        // Throwing from this hook is what breaks the retry loop. The caller then sees the text
        // thrown here, while the time-out that led to it is kept in restErrors.
        retry.onError = [&](const std::exception& error, int) {
            restErrors.append(errorMessage(error));
            throw std::runtime_error("stop retrying"); // ends the call after its first attempt
        };
        const RestClient rest({&network, [this] { return server.endpoint(); }, nullptr, Backoff(retry)});

        const QByteArray secret(32, 's');
        // The entries are functions, not running tasks, so a call starts only when the loop
        // reaches it and its connection can be counted apart from the others.
        const QList<std::pair<const char*, std::function<QCoro::Task<QString>()>>> calls{
            {"login",
             [&] {
                 return failureText(authGetToken(&network, server.endpoint(), secret));
             }},
            {"device-link poll",
             [&]() -> QCoro::Task<QString> {
                 // Named, not temporaries: gcc 12 destroys a temporary argument inside a co_await twice.
                 const LinkServer server = link();
                 const BoxKeyPair keyPair = generateAuthKeyPair();
                 const QRWaitOptions options;
                 // A time-out here comes back as an empty result, not as an exception, so this
                 // entry needs no failureText.
                 const auto linked = co_await authQRWait(server, keyPair, options);
                 co_return linked ? QStringLiteral("linked") : QStringLiteral("no account");
             }},
            {"account approval",
             [&] {
                 return failureText(authAccountApprove(link(), "t", QByteArray(32, 'p'), "answer"));
             }},
            {"terminal approval",
             [&] {
                 return failureText(authApprove(link(), "t", QByteArray(32, 'p'), "a", "b", false));
             }},
            {"channel request",
             [&] {
                 return failureText(socket.request("/v1/sessions", {}));
             }},
            {"retried REST call",
             [&] {
                 return failureText(rest.call({"t", "s"}, "GET", "/v1/friends"));
             }},
        };
        for (const auto& [name, call] : calls) {
            // Read before call(), since the call may already start its work there.
            const int acceptedBefore = server.accepted();
            const auto ended = started(call());
            QTRY_VERIFY2_WITH_TIMEOUT(ended->has_value(), name, 5000);
            QVERIFY2(server.accepted() > acceptedBefore, name); // it did reach the silent server
            // Two entries do not show the time-out itself: the poll reports that no account was
            // linked, and the retried call ends with the text its error hook throws.
            const QString expected = QString(name) == "device-link poll"    ? "no account"
                                     : QString(name) == "retried REST call" ? "stop retrying"
                                                                            : "Network request timed out";
            QCOMPARE(**ended, expected);
        }
        // Exactly one entry: the hook did see the time-out, and no second attempt followed.
        QCOMPARE(restErrors, QStringList{"Network request timed out"});
    }

    void aLongCallKeepsItsOwnTimeOut() {
        HttpRequest request;
        request.url = QUrl(server.endpoint() + "/v1/agent/chat");
        request.timeoutMs = 1500;
        const auto ended = started(failureText(sendHttp(&network, request)));
        // The wait lies between the two limits, 400 ms past the manager's and 900 ms short of the
        // request's own. Had the request's limit been ignored, the call would have ended by now; a
        // wait closer to 1500 ms could fail on a slow machine.
        QTest::qWait(600); // well past the manager's 200 ms
        QVERIFY(!ended->has_value());
        QTRY_VERIFY_WITH_TIMEOUT(ended->has_value(), 5000);
        QCOMPARE(**ended, QStringLiteral("Network request timed out"));
    }
};

QTEST_GUILESS_MAIN(HttpTimeoutsTest)
#include "test_http_timeouts.moc"
