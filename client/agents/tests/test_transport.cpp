/*
 * Checks the agent calls over real loopback HTTP: where a chat message goes, what the request
 * looks like and which words a failure comes back with. A test scripts one FakeHttp as the server
 * and, where it matters, another as the gateway, points a Rig at them and compares the result with
 * the requests they recorded. In the chat tests a message reaches the server only when the gateway
 * did not get it, so the request counts matter as much as the reply. Link previews, activity and
 * the stored gateway address follow, and the last tests call the decoders and the hint rule
 * without a network.
 */
#include "agents/agent_transport.h"
#include "connection/limits.h"
#include "support/fake_http.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimer>

using namespace tandry;
using namespace tandry::agents;
using testing::FakeHttp;
using Step = FakeHttp::Step;

namespace {

// The transport is given a pointer to `network`, so `network` is declared first and destroyed
// last.
struct Rig {
    QNetworkAccessManager network;
    std::unique_ptr<AgentTransport> transport;

    // The default chat limit is 1920000 ms, or 32 minutes, far longer than a test should wait;
    // tests that need a time-out pass a short one.
    explicit Rig(const QString& server, int chatTimeoutMs = 1920000, GatewayLimits gateway = {}) {
        AgentTransport::Dependencies deps;
        deps.network = &network;
        // The transport calls this after the constructor has returned, so the address is captured
        // by value.
        deps.serverUrl = [server] {
            return server;
        };
        deps.credentials = [] {
            return AuthCredentials{QStringLiteral("tok"), QStringLiteral("sec")};
        };
        deps.chatTimeoutMs = chatTimeoutMs;
        deps.gateway = gateway;
        // Short enough for linkPreviewCache to wait out a silent server twice.
        deps.previewTimeoutMs = 300;
        transport = std::make_unique<AgentTransport>(deps);
    }
};

QJsonObject bodyOf(const FakeHttp::Request& request) {
    return QJsonDocument::fromJson(request.body).object();
}

// The text differs from the gateway's "direct", so the reply itself shows which of the two
// answered.
const Step kServerReply{Step::Kind::Answer, 200, "{\"reply\":\"from server\",\"replyId\":\"r1\"}"};

} // namespace

class TestTransport : public QObject {
    Q_OBJECT
private slots:
    // Where a message goes, and whether the server is asked after the gateway.
    void directOrServer_data() {
        QTest::addColumn<int>("gatewayKind"); // -1: nobody listens
        QTest::addColumn<int>("gatewayStatus");
        QTest::addColumn<QByteArray>("gatewayBody");
        QTest::addColumn<bool>("remoteAddress");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("gatewayCalls");
        QTest::addColumn<int>("serverCalls");
        const int answer = int(Step::Kind::Answer);
        QTest::newRow("gateway answers")
            << answer << 200 << QByteArray("{\"reply\":\"direct\"}") << false << "direct"
            << "" << 1 << 0;
        // A number is not taken as a reply. The result has neither text nor error, and the server
        // is still not asked, as the gateway had the message.
        QTest::newRow("gateway reply not text")
            << answer << 200 << QByteArray("{\"reply\":7}") << false << "<null>"
            << "" << 1 << 0;
        // A refused connection means that the gateway cannot have had the message, so the server
        // may carry it without a second delivery.
        QTest::newRow("refused connection falls back") << -1 << 0 << QByteArray() << false << "from server"
                                                       << "" << 0 << 1;
        QTest::newRow("gateway error is final") << answer << 500 << QByteArray("{}") << false << "<null>"
                                                << "Gateway returned 500" << 1 << 0;
        // The gateway had read the request before the cut and may have acted on it, so passing the
        // message to the server could run it twice.
        QTest::newRow("cut-off answer is final")
            << int(Step::Kind::CutAfterRequest) << 0 << QByteArray() << false << "<null>"
            << "Gateway request failed" << 1 << 0;
        // As with the cut-off answer, silence does not prove that nothing was done, so the
        // time-out is final.
        QTest::newRow("silent gateway times out")
            << int(Step::Kind::Silent) << 0 << QByteArray() << false << "<null>"
            << "Gateway request timed out" << 1 << 0;
        // The fake gateway is ready to answer but must see no request: a gateway on another host
        // is left to the server.
        QTest::newRow("remote gateway goes through the server")
            << answer << 200 << QByteArray("{\"reply\":\"x\"}") << true << "from server"
            << "" << 0 << 1;
    }
    void directOrServer() {
        QFETCH(int, gatewayKind);
        QFETCH(int, gatewayStatus);
        QFETCH(QByteArray, gatewayBody);
        QFETCH(bool, remoteAddress);
        QFETCH(QString, reply);
        QFETCH(QString, error);
        QFETCH(int, gatewayCalls);
        QFETCH(int, serverCalls);
        FakeHttp server({kServerReply});
        // -1 is no Step kind, so it is raised to 0 to build a valid step. The fake gateway still
        // runs in that row, but the address below points at a closed port instead.
        FakeHttp gateway({Step{Step::Kind(std::max(gatewayKind, 0)), gatewayStatus, gatewayBody}});
        // The small gateway limits let the silent row end within about a second, while the chat
        // limit stays long and so cannot be what ended it.
        Rig rig(server.url(), 1920000, GatewayLimits{300, 600});
        SendOptions options;
        options.message = "hello";
        options.gatewayType = "tui";
        // The address ends in a slash, and the path checked below must still be /message, not
        // //message.
        options.gatewayUrl = gatewayKind < 0
                                 ? QStringLiteral("http://127.0.0.1:%1/").arg(FakeHttp::closedPort())
                                 : gateway.url() + "/";
        // Swaps the host and keeps the port. Names under .invalid are reserved and do not resolve,
        // so nothing outside the machine is contacted.
        if (remoteAddress)
            options.gatewayUrl = gateway.url().replace("127.0.0.1", "gateway.invalid");
        const AgentChatResult result = QCoro::waitFor(rig.transport->sendAgentMessage(options));
        QCOMPARE(result.reply.value_or("<null>"), reply);
        QCOMPARE(result.error, error);
        QCOMPARE(gateway.requests().size(), gatewayCalls);
        QCOMPARE(server.requests().size(), serverCalls);
        // Guarded because first() must not be called on an empty list.
        if (gatewayCalls) {
            QCOMPARE(gateway.requests().first().path, QByteArray("/message"));
            // The gateway is sent the message and nothing else, while the server is also told the
            // gateway type.
            QCOMPARE(bodyOf(gateway.requests().first()), (QJsonObject{{"message", "hello"}}));
        }
        if (serverCalls)
            QCOMPARE(bodyOf(server.requests().first()).value("gatewayType").toString(), QString("tui"));
    }

    void toolResultsNeverGoDirect() {
        FakeHttp server({kServerReply});
        // This gateway is local and willing, so the zero count below is due to the tool results
        // alone.
        FakeHttp gateway({Step{Step::Kind::Answer, 200, "{\"reply\":\"direct\"}"}});
        Rig rig(server.url());
        SendOptions options;
        options.message = "ignored";
        options.toolResults = QJsonArray{QJsonObject{{"id", "t1"}}};
        options.gatewayUrl = gateway.url();
        QCoro::waitFor(rig.transport->sendAgentMessage(options));
        QCOMPARE(gateway.requests().size(), 0);
        const QJsonObject body = bodyOf(server.requests().first());
        QVERIFY(body.contains("toolResults"));
        // The tool results take the place of the message, although the options hold both.
        QVERIFY(!body.contains("message"));
    }

    void serverRequestBody() {
        FakeHttp server({kServerReply});
        Rig rig(server.url());
        SendOptions options;
        options.message = "m";
        // The blanks around the machine id must be gone in the request.
        options.machineId = "  mac-1 ";
        options.notify = QJsonObject{{"threadId", "t"}}; // no name: not sent
        const AgentChatResult result = QCoro::waitFor(rig.transport->sendAgentMessage(options));
        QCOMPARE(result.replyId, QString("r1"));
        // Compared as a whole object, so options left unset must be left out, not sent empty, and
        // the notify entry without a name must be missing too.
        QCOMPARE(bodyOf(server.requests().first()), (QJsonObject{{"message", "m"}, {"machineId", "mac-1"}}));
        QCOMPARE(server.requests().first().path, QByteArray("/v1/agent/chat"));
    }

    void serverErrorTexts_data() {
        QTest::addColumn<int>("kind"); // -1: nobody listens
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        const int answer = int(Step::Kind::Answer);
        QTest::newRow("503 with error")
            << answer << 503 << QByteArray("{\"error\":\"Agent not connected\"}") << "Agent not connected";
        // The body is not JSON, so the text is built from the status.
        QTest::newRow("503 without json")
            << answer << 503 << QByteArray("Service Unavailable") << "Agent chat failed: 503";
        // An error that is an object counts as no error text, and the status is used again.
        QTest::newRow("error not text")
            << answer << 500 << QByteArray("{\"error\":{\"x\":1}}") << "Agent chat failed: 500";
        QTest::newRow("refused") << -1 << 0 << QByteArray() << "Network request failed";
        QTest::newRow("time-out") << int(Step::Kind::Silent) << 0 << QByteArray()
                                  << "Network request timed out";
        // Gives the same words as a refused connection; only a time-out has words of its own.
        QTest::newRow("cut off") << int(Step::Kind::CutAfterRequest) << 0 << QByteArray()
                                 << "Network request failed";
    }
    void serverErrorTexts() {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        FakeHttp server({Step{Step::Kind(std::max(kind, 0)), status, body}});
        // The limit of 300 ms is there for the silent row.
        Rig rig(kind < 0 ? QStringLiteral("http://127.0.0.1:%1").arg(FakeHttp::closedPort()) : server.url(),
                300);
        SendOptions options;
        options.message = "m";
        const AgentChatResult result = QCoro::waitFor(rig.transport->sendAgentMessage(options));
        QCOMPARE(result.error, error);
        // Not an exact count, because the refused row goes to a closed port and leaves this server
        // with no request.
        QVERIFY(server.requests().size() <= 1); // never retried
    }

    // An answer past the limit is refused with its own words, and the message is not sent on: the gateway
    // had it, and the server's turn ran.
    void anAnswerOverTheLimitIsRefused() {
        // One byte over the limit. Blanks alone are no JSON either, so the exact text below shows
        // that the size was reported and not a decoding failure.
        const QByteArray huge(limits::kAgentAnswer + 1, ' ');
        FakeHttp server({Step{Step::Kind::Answer, 200, huge}});
        FakeHttp gateway({Step{Step::Kind::Answer, 200, huge}});
        Rig rig(server.url());
        SendOptions options;
        options.message = "m";
        options.gatewayUrl = gateway.url();
        AgentChatResult result = QCoro::waitFor(rig.transport->sendAgentMessage(options));
        QCOMPARE(result.error, QString("The answer is larger than 64 MB"));
        // `direct` tells which way the message went, as the error text is the same for both.
        QVERIFY(result.direct);
        QCOMPARE(gateway.requests().size(), 1);
        QCOMPARE(server.requests().size(), 0);

        // Without a gateway address the same options go to the server.
        options.gatewayUrl.clear();
        result = QCoro::waitFor(rig.transport->sendAgentMessage(options));
        QCOMPARE(result.error, QString("The answer is larger than 64 MB"));
        QVERIFY(!result.direct);
        QCOMPARE(server.requests().size(), 1);
    }

    void abortEndsWithItsText() {
        // A silent server and the default limit of 32 minutes leave the abort as the thing that
        // ends the call.
        FakeHttp server({Step{Step::Kind::Silent}});
        Rig rig(server.url());
        SendOptions options;
        options.message = "m";
        options.abort = std::make_shared<AbortController>();
        // The lambda holds its own share of the controller, so it is alive when the timer fires.
        // The 50 ms give the request time to reach the server, which the count below relies on.
        QTimer::singleShot(50, options.abort.get(), [abort = options.abort] { abort->abort(); });
        QCOMPARE(QCoro::waitFor(rig.transport->sendAgentMessage(options)).error,
                 QString("Network request aborted"));
        // Already aborted: nothing is sent.
        const AgentChatResult again = QCoro::waitFor(rig.transport->sendAgentMessage(options));
        QCOMPARE(again.error, QString("Network request aborted"));
        // Still the one request from the first call: the controller stays aborted, and reusing
        // these options sends nothing.
        QCOMPARE(server.requests().size(), 1);
    }

    void linkPreviewCache() {
        FakeHttp refused({Step{Step::Kind::Answer, 404, "{}"}});
        Rig rig(refused.url());
        QVERIFY(!QCoro::waitFor(rig.transport->getLinkPreview("https://a.test/x?y=1")));
        QVERIFY(!QCoro::waitFor(rig.transport->getLinkPreview("https://a.test/x?y=1")));
        QCOMPARE(refused.requests().size(), 1); // a refusal is remembered
        // The whole address travels as one value, with its own question mark and equals sign
        // escaped so that they do not mix with the request's query.
        QCOMPARE(refused.requests().first().path,
                 QByteArray("/v1/link-preview?url=https%3A%2F%2Fa.test%2Fx%3Fy%3D1"));

        // A new server, transport and address, so nothing remembered above plays a part.
        FakeHttp slow({Step{Step::Kind::Silent}});
        Rig slowRig(slow.url());
        QVERIFY(!QCoro::waitFor(slowRig.transport->getLinkPreview("https://b.test")));
        QVERIFY(!QCoro::waitFor(slowRig.transport->getLinkPreview("https://b.test")));
        QCOMPARE(slow.requests().size(), 2); // a time-out is tried again

        FakeHttp good({Step{Step::Kind::Answer, 200, "{\"title\":\"T\"}"}});
        Rig goodRig(good.url());
        QCOMPARE(
            QCoro::waitFor(goodRig.transport->getLinkPreview("https://c.test"))->value("title").toString(),
            QString("T"));
        QCOMPARE(
            QCoro::waitFor(goodRig.transport->getLinkPreview("https://c.test"))->value("title").toString(),
            QString("T"));
        // The second call got its title from memory, without a request.
        QCOMPARE(good.requests().size(), 1);
    }

    void activityNeverFails() {
        // The steps answer in order: a running turn for the first call, a server error for the
        // second.
        FakeHttp server({Step{Step::Kind::Answer, 200, "{\"steps\":[{\"kind\":\"run\"}],\"done\":false}"},
                         Step{Step::Kind::Answer, 500, "{}"}});
        Rig rig(server.url());
        const AgentActivity busy = QCoro::waitFor(rig.transport->getAgentActivity("s 1", "tui", " m "));
        QCOMPARE(busy.steps.size(), 1);
        QVERIFY(!busy.done);
        // The blank in the session id is written as %20, while those around the machine id are
        // trimmed off.
        QCOMPARE(server.requests().first().path,
                 QByteArray("/v1/agent/activity?sessionId=s%201&gatewayType=tui&machineId=m"));
        const AgentActivity failed = QCoro::waitFor(rig.transport->getAgentActivity("s", {}, {}));
        QVERIFY(failed.steps.isEmpty());
        // A failure reads as finished with no steps, so a caller that polls until done would stop.
        QVERIFY(failed.done);
        // An empty gateway type is sent as tui, and an empty machine id is left out.
        QCOMPARE(server.requests().last().path, QByteArray("/v1/agent/activity?sessionId=s&gatewayType=tui"));
    }

    void gatewayAddressCalls() {
        // One answer for each of the four calls below, in their order.
        FakeHttp server({Step{Step::Kind::Answer, 200, "{\"gatewayUrl\":\"http://127.0.0.1:1\"}"},
                         Step{Step::Kind::Answer, 200, "{\"success\":true}"},
                         Step{Step::Kind::Answer, 400, "{\"message\":\"bad url\"}"},
                         Step{Step::Kind::Answer, 502, "x"}});
        Rig rig(server.url());
        QCOMPARE(QCoro::waitFor(rig.transport->getAgentGatewayUrl("m1", "openclaw")).value_or(""),
                 QString("http://127.0.0.1:1"));
        QCOMPARE(server.requests().at(0).path, QByteArray("/v1/agents/gateway?type=openclaw&machineId=m1"));
        // An empty string means saved. The blank address is sent as null, not as "" or as the
        // three blanks.
        QCOMPARE(QCoro::waitFor(rig.transport->setAgentGatewayUrl("m1", "   ", "tui")), QString());
        QCOMPARE(server.requests().at(1).method, QByteArray("PUT"));
        QCOMPARE(bodyOf(server.requests().at(1)),
                 (QJsonObject{{"machineId", "m1"}, {"gatewayUrl", QJsonValue::Null}, {"type", "tui"}}));
        QCOMPARE(QCoro::waitFor(rig.transport->setAgentGatewayUrl("m1", "x", "tui")), QString("bad url"));
        // The body "x" is no JSON, so the text falls back to the status, 502.
        QCOMPARE(QCoro::waitFor(rig.transport->setAgentGatewayUrl("m1", "x", "tui")),
                 QString("Failed to save gateway URL: 502"));
    }

    void decoders() {
        // The status is judged first: with 404, a body that looks fine gives no address.
        QVERIFY(!decodeGatewayUrl(404, "{\"gatewayUrl\":\"x\"}"));
        QVERIFY(!decodeGatewayUrl(200, "{\"gatewayUrl\":null}"));
        // With both present, "error" is taken over "message".
        QCOMPARE(gatewaySaveError(500, "{\"error\":\"e\",\"message\":\"m\"}"), QString("e"));
        const AgentChatResult tools =
            decodeAgentChat(200, "{\"reply\":null,\"toolCalls\":[{\"name\":\"bash\"}]}");
        // A null reply is not an error; a turn may bring tool calls alone.
        QVERIFY(tools.ok() && !tools.reply);
        QCOMPARE(tools.toolCalls.size(), 1);
        // A body cut short under status 200 gets the same words as a failed connection.
        QCOMPARE(decodeAgentChat(200, "{\"rep").error, QString("Network request failed"));
    }

    // The rule sees nothing but the error text, so rewording an error elsewhere can change whether
    // the hint shows. The mixed capitals in two rows show that case does not matter.
    void gatewayHintRule_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("hint");
        QTest::newRow("server 503") << "Agent chat failed: 503" << true;
        QTest::newRow("not configured") << "Gateway Not Configured" << true;
        QTest::newRow("agent not") << "agent NOT connected" << true;
        QTest::newRow("gateway word") << "Gateway returned 500" << true;
        QTest::newRow("network") << "Network request failed" << false;
    }
    void gatewayHintRule() {
        QFETCH(QString, error);
        QFETCH(bool, hint);
        QCOMPARE(mentionsMissingGateway(error), hint);
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "test_transport.moc"
