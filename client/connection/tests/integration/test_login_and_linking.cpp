#include "connection/auth.h"
#include "connection/auth_context.h"
#include "connection/device_link.h"
#include "connection/log.h"
#include "connection/tandry_error.h"
#include "connection/token_storage.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "encryption/random_source.h"
#include "standin.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {

struct Alert {
    QString title;
    QString message;
};

// One signed-in device's approving object, with the alerts it shows.
struct Approver {
    QList<Alert> alerts;
    int successes = 0;
    QStringList errors;
    // Declared last so that the lists and the counter its callbacks write to are built before it
    // and destroyed after it.
    LinkApprover approver;

    // The callbacks capture this, so an Approver has to stay where it was constructed; a copy
    // would go on reporting to the original object.
    Approver(LinkApprover::Kind kind, LinkServer server, const StandIn::Account& account)
        : approver(kind, server, account.token, SecureBytes(account.secretBytes),
                   Encryption::create(account.secretBytes)->contentDataKey(),
                   [this](const QString& title, const QString& message, std::function<void()> onOk) {
                       alerts.append({title, message});
                       // Answers the alert at once, as if the user had pressed OK. An alert may
                       // come without a handler, and calling an empty std::function throws.
                       if (onOk)
                           onOk();
                   },
                   {[this] { ++successes; },
                    [this](const QString& error) {
                        errors.append(error);
                    }}) {}
};

// A delay for QRWaitOptions that finishes without suspending, so that a polling loop runs through
// without real time passing.
QCoro::Task<> noWait(int) {
    co_return;
}

// Everything written through Qt's message handler (what would reach standard error) while the tests run.
QStringList& capturedMessages() {
    // Built on first use, so it exists whenever the handler is first called, and it keeps its
    // contents from one test to the next.
    static QStringList messages;
    return messages;
}

// Keeps the text and passes nothing on, so while this handler is installed a debugging message
// will not show up in the test output.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedMessages().append(message);
}

} // namespace

// QTest runs the private slots in order of declaration, with initTestCase before and
// cleanupTestCase after the tests, and a slot ending in _data supplies the rows for the test of
// the same name.
class LoginAndLinkingTest : public QObject {
    Q_OBJECT
    StandIn standIn;
    LinkServer server;
    QStringList secrets; // every token and account secret the tests handled

    // Returns the account it was given, so that creating one and recording its token and secret
    // text fit in a single expression and neither is forgotten.
    StandIn::Account remember(StandIn::Account account) {
        secrets << account.token << account.secret;
        return account;
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
        server = {standIn.network(), [this] {
                      return standIn.url();
                  }};
        qInstallMessageHandler(captureMessage);
    }

    void cleanupTestCase() {
        // Unhooked first, so that nothing can be appended to the list while the loop below walks
        // over it. Passing nullptr brings back Qt's default handler.
        qInstallMessageHandler(nullptr);
        // Each message is compared with each secret. The check for an empty secret is needed
        // because contains() is true for an empty string, which would make the first message fail.
        // The failure text leaves out the secret itself.
        for (const QString& message : capturedMessages())
            for (const QString& secret : std::as_const(secrets))
                QVERIFY2(secret.isEmpty() || !message.contains(secret), "a secret reached standard error");
    }

    void loginCreatesAnAccountAndReadsItsId() {
        const QByteArray secret = randomBytes(32);
        const std::optional<QString> token =
            QCoro::waitFor(authGetToken(standIn.network(), standIn.url(), secret));
        // QVERIFY returns from the test when it fails, so the optional is not dereferenced while
        // empty.
        QVERIFY(token);
        secrets << *token << encodeBase64(secret, Base64Variant::Url);
        const QString accountId = parseToken(*token);
        QVERIFY(!accountId.isEmpty());
        // The same secret reaches the same account; the control API agrees on its id.
        QCOMPARE(parseToken(*QCoro::waitFor(authGetToken(standIn.network(), standIn.url(), secret))),
                 accountId);
        // The control request takes the secret as URL-variant base64 text, whereas authGetToken
        // takes the raw bytes; both forms have to lead to the same account.
        const QJsonObject known =
            standIn
                .control("POST", "/control/accounts",
                         QJsonObject{{"secret", encodeBase64(secret, Base64Variant::Url)}})
                .toObject();
        QCOMPARE(known.value("accountId").toString(), accountId);
    }

    void authContextStoresAndRemovesCredentials() {
        QTemporaryDir dir;
        // The storage works in a directory that is deleted with dir, so the test begins with no
        // stored credentials. Since dir is declared first, it outlives the storage that uses it.
        TokenStorage storage({"Tandry-test", dir.path(), TokenStorage::Backend::FileOnly});
        const QByteArray secret = randomBytes(32);
        const QString token = *QCoro::waitFor(authGetToken(standIn.network(), standIn.url(), secret));
        secrets << token << encodeBase64(secret, Base64Variant::Url);
        // Declared before the context because the hooks below append to it by reference.
        QStringList hooks;
        AuthContext context(&storage, std::nullopt,
                            {[&](AuthCredentials) -> QCoro::Task<> {
                                 hooks.append("sync");
                                 co_return;
                             },
                             [&] { hooks.append("analytics"); }, [&] { hooks.append("store"); },
                             [&] {
                                 hooks.append("reload");
                             }});
        QVERIFY(!context.isAuthenticated());
        // getCurrentAuth() is reached without the context object, so checking both before and
        // after login shows that the shared view follows this context.
        QCOMPARE(getCurrentAuth()->isAuthenticated, false);
        QCoro::waitFor(context.login(token, encodeBase64(secret, Base64Variant::Url)));
        QVERIFY(context.isAuthenticated());
        QCOMPARE(getCurrentAuth()->credentials->token, token);
        const auto stored = QCoro::waitFor(storage.getCredentials());
        QCOMPARE(stored, std::optional<AuthCredentials>({token, encodeBase64(secret, Base64Variant::Url)}));
        QCoro::waitFor(context.logout());
        QVERIFY(!context.isAuthenticated());
        QCOMPARE(QCoro::waitFor(storage.getCredentials()), std::nullopt);
        // Compared once, after login and logout: each hook ran exactly once and in this order. The
        // list does not tell which of the two calls ran which hook.
        QCOMPARE(hooks, (QStringList{"sync", "analytics", "store", "reload"}));
    }

    void accountCreationSignsIn() {
        QTemporaryDir dir;
        TokenStorage storage({"Tandry-test", dir.path(), TokenStorage::Backend::FileOnly});
        // Built without hooks and without initial credentials, so the context starts signed out
        // and creating an account must work with no hooks set.
        AuthContext context(&storage, std::nullopt, {});
        int created = 0;
        QVERIFY(
            QCoro::waitFor(createAccount(&context, standIn.network(), standIn.url(), [&] { ++created; })));
        QCOMPARE(created, 1);
        QVERIFY(context.isAuthenticated());
        const AuthCredentials credentials = *context.credentials();
        secrets << credentials.token << credentials.secret;
        // The secret is kept as URL-variant text; decoded, it has to be 32 bytes, the length the
        // login test also uses.
        QCOMPARE(decodeBase64(credentials.secret, Base64Variant::Url)->size(), 32);
        QCOMPARE(QCoro::waitFor(storage.getCredentials()), std::optional(credentials));

        // An unreachable server ends the attempt silently, signed out.
        AuthContext offline(&storage, std::nullopt, {});
        // The storage still holds the first account's credentials here, but this context was given
        // none, so a failed attempt must leave it signed out.
        QVERIFY(!QCoro::waitFor(createAccount(&offline, standIn.network(), "http://127.0.0.1:1")));
        QVERIFY(!offline.isAuthenticated());
    }

    // Plays both devices in one test: the approval runs inside the new device's own delay
    // callback, so it falls at a known point of the polling without a second thread.
    void deviceLinkEndToEnd() {
        const StandIn::Account account = remember(standIn.createAccount());
        // The new device shows its link and polls.
        const BoxKeyPair keys = generateAuthKeyPair();
        // The request has to be on the server before it can be approved; approving a key that was
        // never announced is one of the failure rows further down.
        QVERIFY(QCoro::waitFor(authQRStart(server, keys)));
        const QString link = accountLink(keys.publicKey);
        QVERIFY(link.startsWith("tandry:///account?"));
        // A 32-byte key encodes to 43 base64 characters and one '=' of padding, and the link must
        // leave the padding out.
        QVERIFY(!link.contains('='));

        QList<int> progress;
        int polls = 0;
        Approver approving(LinkApprover::Kind::Account, server, account);
        // The signed-in device approves while the new one is waiting between polls.
        QRWaitOptions options;
        options.onProgress = [&](int n) {
            progress.append(n);
        };
        QList<int> waits;
        bool approved = false;
        // The first wait only raises polls to 1. The second raises it to 2 and approves before
        // returning, so the next look at the server finds the answer. The captures live in the
        // closure and not in the coroutine frame, so options.delay must stay alive while an
        // approval is suspended.
        options.delay = [&](int ms) -> QCoro::Task<> {
            waits.append(ms);
            if (++polls == 2)
                approved = co_await approving.approver.processAuthUrl(link);
        };
        QTemporaryDir dir;
        TokenStorage storage({"Tandry-test", dir.path(), TokenStorage::Backend::FileOnly});
        AuthContext context(&storage, std::nullopt, {});
        QVERIFY(QCoro::waitFor(linkThisDevice(&context, server, keys, options, {})));
        // The new device is signed in with the same secret, under its own token for the same account.
        const AuthCredentials linked = *QCoro::waitFor(storage.getCredentials());
        secrets << linked.token;
        QCOMPARE(linked.secret, account.secret);
        QCOMPARE(parseToken(linked.token), account.id);
        QVERIFY(context.isAuthenticated());
        // Two waits took place, so progress was reported as 0 and then 1, and each wait asked for
        // 1000 ms. The injected delay records that figure without sleeping.
        QCOMPARE(progress, (QList<int>{0, 1}));
        QCOMPARE(waits, (QList<int>{1000, 1000}));
        QVERIFY(approved);
        QCOMPARE(approving.alerts.size(), 1);
        QCOMPARE(approving.alerts.first().title, QStringLiteral("Success"));
        QCOMPARE(approving.alerts.first().message, QStringLiteral("Device linked successfully"));
        QCOMPARE(approving.successes, 1);
        QVERIFY(!approving.approver.isLoading());
    }

    void answerThatDoesNotOpenGivesNull() {
        const StandIn::Account account = remember(standIn.createAccount());
        const BoxKeyPair keys = generateAuthKeyPair();
        QVERIFY(QCoro::waitFor(authQRStart(server, keys)));
        // Sealed to some other key.
        const BoxKeyPair stranger = generateAuthKeyPair();
        const QByteArray wrong = *encryptBox(account.secretBytes, stranger.publicKey);
        // The answer is planted directly, with the right request key, a real account and valid
        // base64. Only the box is sealed to the wrong key, so the failure has to come from opening
        // it.
        standIn.control("POST", "/control/account-links",
                        QJsonObject{{"publicKey", encodeBase64(keys.publicKey)},
                                    {"accountId", account.id},
                                    {"response", encodeBase64(wrong)}});
        QRWaitOptions options;
        options.delay = noWait;
        QCOMPARE(QCoro::waitFor(authQRWait(server, keys, options)), std::nullopt);

        // The screen's whole wait shows the failure and stores nothing.
        QTemporaryDir dir;
        TokenStorage storage({"Tandry-test", dir.path(), TokenStorage::Backend::FileOnly});
        AuthContext context(&storage, std::nullopt, {});
        QStringList alerts;
        QVERIFY(!QCoro::waitFor(
            linkThisDevice(&context, server, keys, options,
                           [&](const QString& t, const QString& m) { alerts.append(t + "|" + m); })));
        QCOMPARE(alerts, QStringList{"Error|Authentication failed"});
        QVERIFY(!context.isAuthenticated());
        QCOMPARE(QCoro::waitFor(storage.getCredentials()), std::nullopt);
        // The validity check comes first because an emptiness test on a directory that was never
        // created would prove nothing.
        QVERIFY(dir.isValid() && QDir(dir.path()).isEmpty());
    }

    void waitingStopsWhenCancelled() {
        const BoxKeyPair keys = generateAuthKeyPair();
        QVERIFY(QCoro::waitFor(authQRStart(server, keys)));
        int polls = 0;
        QRWaitOptions options;
        // Turns true after the third wait and would be false again after a fourth. Nobody answers
        // this request, so the loop ends only if it asks after each wait.
        options.shouldCancel = [&] {
            return polls == 3;
        };
        options.delay = [&](int) -> QCoro::Task<> {
            ++polls;
            co_return;
        };
        QCOMPARE(QCoro::waitFor(authQRWait(server, keys, options)), std::nullopt);
        QCOMPARE(polls, 3);

        // Leaving the screen shows no alert.
        QTemporaryDir dir;
        TokenStorage storage({"Tandry-test", dir.path(), TokenStorage::Backend::FileOnly});
        AuthContext context(&storage, std::nullopt, {});
        int alerts = 0;
        // polls is still 3, so this wait is cancelled from the outset. authQRWait gives nullopt
        // both here and for an answer that does not open, yet only the latter may show an alert.
        QVERIFY(!QCoro::waitFor(linkThisDevice(&context, server, keys, options,
                                               [&](const QString&, const QString&) { ++alerts; })));
        QCOMPARE(alerts, 0);
    }

    // The two rows are the two kinds of answer a terminal can get: one that supports the second
    // exchange receives the content key, the other the account secret itself.
    void terminalAnswers_data() {
        QTest::addColumn<bool>("supportsV2");
        QTest::addColumn<QString>("kind");
        QTest::newRow("second exchange") << true << "contentKey";
        QTest::newRow("first exchange") << false << "secret";
    }

    void terminalAnswers() {
        QFETCH(bool, supportsV2);
        QFETCH(QString, kind);
        const StandIn::Account account = remember(standIn.createAccount());
        const QJsonObject terminal =
            standIn.control("POST", "/control/terminal-requests", QJsonObject{{"supportsV2", supportsV2}})
                .toObject();
        const QString link = terminal.value("link").toString();
        Approver approving(LinkApprover::Kind::Terminal, server, account);
        // The code offered here is a well-formed account link with a 32-byte key, so it is turned
        // down for its kind and not for its content.
        QVERIFY(!approving.approver.acceptsScannedCode(accountLink(QByteArray(32, 'k'))));
        QVERIFY(approving.approver.acceptsScannedCode(link));
        const QByteArray terminalKey = *decodeBase64(terminal.value("publicKey").toString());
        const TerminalRequest request = QCoro::waitFor(approving.approver.lookUpTerminal(terminalKey));
        QCOMPARE(request.status, QStringLiteral("pending"));
        QCOMPARE(request.supportsV2, supportsV2);
        QCOMPARE(request.wantsSecret(), !supportsV2);
        if (!supportsV2) {
            // The secret goes only to a request the user agreed to hand it to: without that nothing is sent.
            QVERIFY(!QCoro::waitFor(approving.approver.processAuthUrl(link)));
            QCOMPARE(approving.alerts.last().message, QStringLiteral("Failed to connect terminal"));
            // Agreement is bound to one terminal key, so consent given for a different key must
            // not release the secret to this one.
            approving.approver.agreeToHandOverSecret(QByteArray(32, 'x')); // another terminal's key
            QVERIFY(!QCoro::waitFor(approving.approver.processAuthUrl(link)));
            // Asking the server again shows that the refused attempts left the request unanswered,
            // which the returned false alone would not prove.
            QCOMPARE(QCoro::waitFor(approving.approver.lookUpTerminal(terminalKey)).status,
                     QStringLiteral("pending"));
            approving.approver.agreeToHandOverSecret(terminalKey);
        }
        QVERIFY(QCoro::waitFor(approving.approver.processAuthUrl(link)));

        const QJsonObject status =
            standIn
                .control("GET", "/control/terminal-requests?publicKey=" +
                                    QUrl::toPercentEncoding(terminal.value("publicKey").toString()))
                .toObject();
        QCOMPARE(status.value("kind").toString(), kind);
        const QByteArray opened = *decodeBase64(status.value("opened").toString());
        // The second exchange carries a single zero byte followed by the content public key; the
        // first carries the bare secret bytes with nothing in front.
        if (supportsV2)
            QCOMPARE(opened, QByteArray(1, '\0') + account.contentPublicKey);
        else
            QCOMPARE(opened, account.secretBytes);
        QCOMPARE(approving.alerts.last().message, QStringLiteral("Terminal connected successfully"));

        // The request is answered now: a second approval sends nothing and still reports success.
        QVERIFY(!QCoro::waitFor(approving.approver.processAuthUrl(link)));
        QCOMPARE(approving.alerts.last().message, QStringLiteral("Terminal connected successfully"));
    }

    // A link of the wrong kind only shows an alert, while a link of the right kind that fails
    // later also calls the error callback. The callsOnError column holds that difference.
    void approvalFailures_data() {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("callsOnError");
        QTest::newRow("terminal link to account object") << false << "tandry://terminal?AAAA"
                                                         << "Error"
                                                         << "Invalid authentication URL" << false;
        QTest::newRow("account link to terminal object") << true << "tandry:///account?AAAA"
                                                         << "Error"
                                                         << "Invalid authentication URL" << false;
        QTest::newRow("account key malformed") << false << "tandry:///account?!!"
                                               << "Error"
                                               << "Failed to link device" << true;
        // The empty link marks the row whose link needs a freshly generated key, which the test
        // fills in when it runs.
        QTest::newRow("account request unknown") << false << QString() << "Error"
                                                 << "Failed to link device" << true;
        // Three base64 characters give two bytes, far too few for a key, while the "!!" of the
        // account row is not base64 at all.
        QTest::newRow("terminal key malformed") << true << "tandry://terminal?abc"
                                                << "Error"
                                                << "Failed to connect terminal" << true;
    }

    void approvalFailures() {
        QFETCH(bool, terminal);
        QFETCH(QString, link);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, callsOnError);
        if (link.isEmpty())
            link = accountLink(generateAuthKeyPair().publicKey); // never opened on the server
        const StandIn::Account account = remember(standIn.createAccount());
        Approver approving(terminal ? LinkApprover::Kind::Terminal : LinkApprover::Kind::Account, server,
                           account);
        QVERIFY(!QCoro::waitFor(approving.approver.processAuthUrl(link)));
        QCOMPARE(approving.alerts.size(), 1);
        QCOMPARE(approving.alerts.first().title, title);
        QCOMPARE(approving.alerts.first().message, message);
        // The callback must run once or not at all, so a failure reported twice is caught as well.
        QCOMPARE(approving.errors.size(), callsOnError ? 1 : 0);
        QCOMPARE(approving.successes, 0);
    }

    void paddedKeyInALinkStillDecodes() {
        const StandIn::Account account = remember(standIn.createAccount());
        const BoxKeyPair keys = generateAuthKeyPair();
        QVERIFY(QCoro::waitFor(authQRStart(server, keys)));
        Approver approving(LinkApprover::Kind::Account, server, account);
        // Puts back the one padding character that accountLink leaves out; the padded form must
        // lead to the same 32-byte key.
        QVERIFY(QCoro::waitFor(approving.approver.processAuthUrl(accountLink(keys.publicKey) + "=")));
    }
};

// Creates a QCoreApplication without a GUI, which supplies the event loop the network calls need.
// The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(LoginAndLinkingTest)
#include "test_login_and_linking.moc"
