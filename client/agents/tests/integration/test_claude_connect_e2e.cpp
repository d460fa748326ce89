#include "agents/claude_connect.h"
#include "standin.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace tandry;
using namespace tandry::agents;
using namespace tandry::testing;

// The Claude sign-in against the stand-in's token exchange; a test client plays the browser that the vendor
// sends back to the loopback redirect.
class ClaudeConnectEndToEnd : public QObject {
    Q_OBJECT
    StandIn standIn;
    StandIn::Account account;
    // The last address the flow wanted to open. No browser is started; the tests read the
    // sign-in's parameters from here.
    QUrl opened;

    std::unique_ptr<ClaudeConnect> flow() {
        ClaudeConnect::Dependencies deps;
        deps.network = standIn.network();
        deps.serverUrl = [this] {
            return standIn.url();
        };
        deps.credentials = [this] {
            return AuthCredentials{account.token, account.secret};
        };
        deps.openUrl = [this](const QUrl& url) {
            opened = url;
            return true;
        };
        // A fixed clock, so that the stored expiry can be compared exactly.
        deps.now = [] {
            return qint64(1000000);
        };
        deps.config = OAuthConfig{"11111111-2222-3333-4444-555555555555",
                                  "https://vendor.test/oauth/authorize", "user:inference"};
        return std::make_unique<ClaudeConnect>(deps);
    }

    // The browser's request to the redirect address; the status line of the answer (empty: no answer).
    QByteArray browse(const QUrl& url) {
        QNetworkRequest request(url);
        request.setTransferTimeout(3000);
        QNetworkReply* reply = standIn.network()->get(request);
        QDeadlineTimer limit(8000);
        // The listener runs in this same thread, so the wait must keep the event loop going; a
        // blocking wait would leave the request unanswered. The deadline is longer than the
        // transfer timeout, which normally ends the request first.
        while (!reply->isFinished() && !limit.hasExpired())
            QTest::qWait(10);
        const QByteArray page = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        // Without an HTTP answer the status is 0, and the result is empty. The tests use this to
        // see that nobody listens any more.
        return status ? QByteArray::number(status) + " " + page : QByteArray();
    }

    // Creates a code tied to the challenge of the running sign-in. Exchanging it yields the access
    // token "at-1", which the test then looks for in the stored data.
    QString registerCode(const QString& challenge) {
        return standIn
            .control("POST", "/control/oauth/codes",
                     QJsonObject{{"challenge", challenge}, {"accessToken", "at-1"}})
            .toObject()
            .value("code")
            .toString();
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    // Each test gets its own account, so a service stored by one cannot show up in another.
    void init() { account = standIn.createAccount(); }

    void signsInThroughTheLoopbackRedirect() {
        auto connect = flow();
        QSignalSpy succeeded(connect.get(), &ClaudeConnect::succeeded);
        QVERIFY(connect->start());
        QVERIFY(opened.isValid());
        const QUrlQuery query(opened);
        QCOMPARE(opened.toString(QUrl::RemoveQuery), QString("https://vendor.test/oauth/authorize"));
        QStringList names;
        for (const auto& item : query.queryItems())
            names << item.first;
        // Compares the names in order, so moving a parameter in the address fails here too.
        QCOMPARE(names, (QStringList{"client_id", "response_type", "redirect_uri", "scope", "code_challenge",
                                     "code_challenge_method", "state", "code"}));
        const QUrl redirect(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        // The redirect must stay on this machine. Its port is not checked, since only the flow
        // knows which one it listens on.
        QCOMPARE(redirect.host(), QString("127.0.0.1"));
        QCOMPARE(redirect.path(), QString("/callback"));
        const QString state = query.queryItemValue("state", QUrl::FullyDecoded);
        const QString code = registerCode(query.queryItemValue("code_challenge", QUrl::FullyDecoded));

        // A request with another state (any local program can send one) gets an error page; the sign-in
        // goes on waiting as it was, and nothing goes to the server.
        const QString waiting = connect->status();
        QSignalSpy changed(connect.get(), &ClaudeConnect::changed);
        QUrl forged = redirect;
        // The code is the real one and only the state is wrong, so the 400 can come from nothing
        // but the check of the state.
        forged.setQuery("code=" + code + "&state=forged");
        QVERIFY(browse(forged).startsWith("400"));
        QCOMPARE(connect->status(), waiting);
        QCOMPARE(changed.size(), 0);
        QVERIFY(connect->waiting());
        // An unused code shows that the refused request did not start an exchange.
        QCOMPARE(standIn.control("GET", "/control/oauth/codes/" + code).toObject().value("used").toBool(),
                 false);

        QUrl back = redirect;
        // The state is encoded because characters such as "&" or "+" would otherwise change its
        // value in the query.
        back.setQuery("code=" + code + "&state=" + QString::fromLatin1(QUrl::toPercentEncoding(state)));
        const QByteArray page = browse(back);
        QVERIFY2(page.startsWith("200") && page.contains("You can close this window"), page.constData());
        // The browser gets its page without proof that the exchange is over, so success is waited
        // for separately.
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.size(), 1, 10000);
        QCOMPARE(connect->status(), QString("Successfully connected to Claude"));
        QVERIFY(!connect->waiting());
        QVERIFY(browse(back).isEmpty()); // the listener is gone

        const QJsonObject exchanged =
            standIn.control("GET", "/control/oauth/codes/" + code).toObject().value("exchanged").toObject();
        // The exchange must name the same redirect address as the authorization did, including the
        // port.
        QCOMPARE(exchanged.value("redirect_uri").toString(), redirect.toString());
        const QJsonObject services = standIn.control("GET", "/control/accounts/" + account.id + "/state")
                                         .toObject()
                                         .value("connectedServices")
                                         .toObject();
        // The service's entry is a string that itself holds JSON, so it is parsed a second time.
        const QJsonObject stored =
            QJsonDocument::fromJson(services.value("anthropic").toString().toUtf8()).object();
        QCOMPARE(stored.value("token").toString(), QString("at-1"));
        // The clock's 1000000 plus an hour in milliseconds: 1000000 + 3600 * 1000 = 4600000.
        QCOMPARE(stored.value("expires").toDouble(), 1000000.0 + 3600 * 1000);
        QCOMPARE(stored.value("raw").toObject().value("refresh_token").toString(), "refresh-" + code);
    }

    void pastedCodeFinishesTheSameWay() {
        auto connect = flow();
        QSignalSpy succeeded(connect.get(), &ClaudeConnect::succeeded);
        QVERIFY(connect->start());
        const QUrlQuery query(opened);
        const QString code = registerCode(query.queryItemValue("code_challenge", QUrl::FullyDecoded));
        // Pasted text has the form code#state, and both parts are needed: the state is checked
        // just as in a redirect.
        connect->submitPastedCode(code + "#" + query.queryItemValue("state", QUrl::FullyDecoded));
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.size(), 1, 10000);
    }

    // The user's own paste of another sign-in's code is a real failure: it says so, and nothing is sent.
    void aPastedCodeOfAnotherSignInFailsTheSecurityCheck() {
        auto connect = flow();
        QVERIFY(connect->start());
        const QString code =
            registerCode(QUrlQuery(opened).queryItemValue("code_challenge", QUrl::FullyDecoded));
        connect->submitPastedCode(code + "#another-state");
        // Compared without waiting, so the check must fail inside submitPastedCode itself, before
        // any request could be answered.
        QCOMPARE(connect->status(), QString("Security validation failed. Please try again"));
        QCOMPARE(standIn.control("GET", "/control/oauth/codes/" + code).toObject().value("used").toBool(),
                 false);
    }

    void aDeniedSignInSendsNothing() {
        auto connect = flow();
        QVERIFY(connect->start());
        const QUrlQuery query(opened);
        QUrl back(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        // The state is right and a code is present, yet the error must decide. The browser still
        // gets a normal page with status 200, while the flow reports the denial.
        back.setQuery("error=access_denied&code=x&state=" + query.queryItemValue("state"));
        QVERIFY(browse(back).startsWith("200"));
        QTRY_COMPARE_WITH_TIMEOUT(connect->status(), QString("Authorization was denied"), 5000);
    }

    void aCodeTheServerRefusesFails() {
        auto connect = flow();
        QVERIFY(connect->start());
        const QString state = QUrlQuery(opened).queryItemValue("state", QUrl::FullyDecoded);
        // The state matches, so the local check passes and the refusal has to come from the
        // server. The account must then hold no connected service.
        connect->submitPastedCode("unknown-code#" + state);
        QTRY_COMPARE_WITH_TIMEOUT(connect->status(), QString("Failed to exchange authorization code"), 10000);
        QVERIFY(standIn.control("GET", "/control/accounts/" + account.id + "/state")
                    .toObject()
                    .value("connectedServices")
                    .toObject()
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(ClaudeConnectEndToEnd)
#include "test_claude_connect_e2e.moc"
