#include "account/account_door.h"
#include "account/device_link_request.h"
#include "account/link_approval.h"
#include "account/secret_key_restore.h"
#include "account/server_check.h"
#include "connection/auth.h"
#include "connection/backoff.h"
#include "connection/http.h"
#include "connection/qr_code.h"
#include "encryption/backup_key.h"
#include "encryption/encoding.h"
#include "encryption/nacl_envelopes.h"
#include "standin.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace tandry;
using tandry::testing::StandIn;

namespace {

// A door of a device: signed in to `account`, or signed out (the device to be linked), recording what it was
// signed in with.
struct Device {
    // The parameter hides the member of the same name, which is why the lambdas below write
    // this->account. They also capture this, so the Device has to stay where it was built for as
    // long as its door is used.
    Device(StandIn& standIn, std::optional<StandIn::Account> account = std::nullopt)
        : account(std::move(account)) {
        AccountDoor::Dependencies deps;
        deps.network = &network;
        deps.serverUrl = [url = standIn.url()] {
            return url;
        };
        // Records the credentials and finishes without suspending, so a sign-in is already counted
        // when the caller's await returns. The co_return is what makes this lambda a coroutine.
        deps.signIn = [this](AuthCredentials credentials) -> QCoro::Task<> {
            signedInWith = credentials;
            ++signIns;
            co_return;
        };
        // Read at call time, not at construction. A Device without an account answers nullopt here
        // and an empty content key below, which is how it plays the signed-out side.
        deps.credentials = [this]() -> std::optional<AuthCredentials> {
            if (!this->account)
                return std::nullopt;
            return AuthCredentials{this->account->token, this->account->secret};
        };
        deps.contentPublicKey = [this] {
            return this->account ? this->account->contentPublicKey : QByteArray();
        };
        door = std::make_unique<AccountDoor>(std::move(deps));
    }

    QNetworkAccessManager network;
    std::optional<StandIn::Account> account;
    std::optional<AuthCredentials> signedInWith;
    int signIns = 0;
    // Declared last so that it is destroyed first, while the network manager and the account its
    // callbacks use still exist.
    std::unique_ptr<AccountDoor> door;
};

// The QR code of a text as a screen draws it (four pixels a module, a white quiet zone), read back by zbar.
std::optional<QString> readBackQr(const QString& text) {
    const auto matrix = encodeQr(text);
    if (!matrix)
        return std::nullopt;
    // The quiet zone is four modules wide on every side, in pixels. For a 21-module code that
    // gives quiet = 16 and side = 21 * 4 + 2 * 16 = 116.
    const int scale = 4, quiet = 4 * scale;
    const int side = matrix->size * scale + 2 * quiet;
    QByteArray grey(side * side, char(0xff));
    for (int y = 0; y < matrix->size; ++y)
        for (int x = 0; x < matrix->size; ++x)
            if (matrix->dark(x, y))
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        grey[(quiet + y * scale + dy) * side + quiet + x * scale + dx] = 0;
    // The picture starts all white and only dark modules are painted, each as a 4 by 4 block, so
    // the decoder gets one grey byte per pixel with rows of exactly side bytes.
    return decodeQr(grey, side, side);
}

// Resumes the waits between polls only when the test says so.
class Ticker : public QObject {
    Q_OBJECT
public:
    // The returned function captures this, so the Ticker must outlive every request that uses it.
    // Its argument is ignored: time plays no part in these waits.
    DeviceLinkRequest::Delay delay() {
        return [this](int) -> QCoro::Task<> {
            // Counted before suspending, so waits == 1 means that the first wait is already parked
            // and tick() can reach it.
            ++waits;
            co_await qCoro(this, &Ticker::tick);
        };
    }
    int waits = 0;
signals:
    void tick();
};

// The terminal's side: a request the stand-in keeps, and the answer it got.
struct Terminal {
    // A fixed seed makes the default key pair the same in every Terminal; tests that register a
    // request replace it with a pair of their own.
    BoxKeyPair keys = *boxKeyPairFromSeed(QByteArray(32, '\x07'));
    // The URL form of base64, as the link carries it. The JSON requests in the tests encode the
    // same key with the default variant instead.
    QString key() const { return encodeBase64(keys.publicKey, Base64Variant::Url); }
};

// Takes the address and body by value because it is a coroutine: its frame then owns them while
// the request is under way.
QCoro::Task<HttpResponse> postJson(QNetworkAccessManager* network, QString url, QJsonObject body) {
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(url);
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    co_return co_await sendHttp(network, request);
}

} // namespace

class TestDoorStandIn : public QObject {
    Q_OBJECT
    StandIn standIn;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    // The new device shows its link as a QR code; the signed-in one reads the code off the picture and
    // answers; the new device is signed in to the same account.
    void linksASecondDeviceByQrCode() {
        Device approving(standIn, standIn.createAccount());
        Device joining(standIn);
        DeviceLinkRequest request;
        request.setDoor(joining.door.get());
        // Replaces the request's own wait between polls, ignoring the argument, so the answer is
        // picked up soon after the approval.
        request.setDelay([](int) { return delay(20); });
        QSignalSpy failed(&request, &DeviceLinkRequest::failed);
        request.start();
        // The link is read only after this state is reached, since start() returns before the
        // request has been made.
        QTRY_COMPARE_WITH_TIMEOUT(request.state(), DeviceLinkRequest::State::Waiting, 10000);
        QVERIFY(request.link().startsWith("tandry:///account?"));

        const auto scanned = readBackQr(request.link());
        QVERIFY(scanned);
        // Proves that the drawn code carries the link unchanged, so the approval below works from
        // what a camera would deliver.
        QCOMPARE(*scanned, request.link());

        LinkApproval approval;
        approval.setDoor(approving.door.get());
        // Starts with the wrong kind on purpose: the code must be turned down without using up the
        // object, which then accepts the same code as Account.
        approval.setKind(LinkApproval::Kind::Terminal);
        QVERIFY(!approval.offerScannedCode(*scanned)); // an account link is not the terminal object's
        approval.setKind(LinkApproval::Kind::Account);
        QSignalSpy alerts(&approval, &LinkApproval::alert);
        QVERIFY(approval.offerScannedCode(*scanned));
        QTRY_COMPARE_WITH_TIMEOUT(alerts.size(), 1, 10000);
        QCOMPARE(alerts.first().at(0).toString(), QString("Success"));
        QCOMPARE(alerts.first().at(1).toString(), QString("Device linked successfully"));

        // The two sides finish independently. The approval's alert comes first, and the joining
        // device learns of the answer at a later poll.
        QTRY_COMPARE_WITH_TIMEOUT(request.state(), DeviceLinkRequest::State::SignedIn, 10000);
        QCOMPARE(joining.signIns, 1);
        QCOMPARE(joining.signedInWith->secret, approving.account->secret);
        // The token is compared by the account id inside it, because the joining device obtains
        // its own token and the strings need not match.
        QCOMPARE(parseToken(joining.signedInWith->token), approving.account->id);
        QCOMPARE(failed.size(), 0);
    }

    // Leaving the screen while it waits: an answer that comes afterwards signs nothing in and shows nothing.
    void leavingTheScreenCancelsTheWait() {
        Device approving(standIn, standIn.createAccount());
        Device joining(standIn);
        Ticker ticker;
        auto request = std::make_unique<DeviceLinkRequest>();
        request->setDoor(joining.door.get());
        request->setDelay(ticker.delay());
        int alerts = 0;
        connect(request.get(), &DeviceLinkRequest::failed, this, [&] { ++alerts; });
        request->start();
        QTRY_COMPARE_WITH_TIMEOUT(ticker.waits, 1, 10000); // polled once, now waiting
        // Copied out before the request is destroyed, because the approving side still needs it to
        // answer.
        const QString link = request->link();
        request.reset();

        LinkApproval approval;
        approval.setDoor(approving.door.get());
        QSignalSpy finished(&approval, &LinkApproval::finished);
        approval.processAuthUrl(link);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        // Makes sure the answer really is on the server. Without it the test would pass simply
        // because there was nothing to find.
        QVERIFY(finished.first().first().toBool());
        emit ticker.tick(); // the parked wait would poll now and find the answer
        QCoreApplication::processEvents();
        // A count still at 1 shows that no further wait was started, and the zero sign-ins below
        // show that the resumed wait did not collect the answer.
        QCOMPARE(ticker.waits, 1);
        QCOMPARE(joining.signIns, 0);
        QCOMPARE(alerts, 0);
    }

    // The secret key typed the way people copy it restores the account; a wrong one gives the alert.
    void restoresWithTheSecretKey_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("ok");
        QTest::newRow("backup form, lower case, blanks") << "backup-lower" << true;
        QTest::newRow("stored form") << "stored" << true;
        QTest::newRow("a group missing") << "short" << false;
    }
    void restoresWithTheSecretKey() {
        QFETCH(QString, form);
        QFETCH(bool, ok);
        const StandIn::Account account = standIn.createAccount();
        QString typed = account.secret;
        const QString backup = *formatSecretKeyForBackup(account.secret).text;
        // Covers two tolerances at once: letter case, and blanks in place of the dashes between
        // groups.
        if (form == "backup-lower")
            typed = QString(backup).toLower().replace('-', ' ');
        else if (form == "short")
            typed = backup.left(backup.size() - 8);
        // Dropping the last 8 characters leaves too little text for 32 bytes, so readTypedSecret()
        // yields nothing and no token is requested.
        Device device(standIn);
        SecretKeyRestore restore;
        restore.setDoor(device.door.get());
        QSignalSpy failed(&restore, &SecretKeyRestore::failed);
        QSignalSpy signedIn(&restore, &SecretKeyRestore::signedIn);
        restore.restore(typed);
        // Adding both counts waits for whichever outcome comes, so a wrong one fails at the checks
        // below and not by running into the timeout.
        QTRY_COMPARE_WITH_TIMEOUT(failed.size() + signedIn.size(), 1, 10000);
        QVERIFY(!restore.busy());
        if (!ok) {
            QCOMPARE(failed.first().at(1).toString(), QString("connect.invalidSecretKey"));
            QCOMPARE(device.signIns, 0);
            return;
        }
        QCOMPARE(device.signIns, 1);
        // Whichever form was typed, the sign-in must receive the stored form, because that is what
        // the account's secret is compared with.
        QCOMPARE(device.signedInWith->secret, account.secret);
        QCOMPARE(parseToken(device.signedInWith->token), account.id);
    }

    void aBlankSecretKeyAsksForOne() {
        Device device(standIn);
        SecretKeyRestore restore;
        restore.setDoor(device.door.get());
        QSignalSpy failed(&restore, &SecretKeyRestore::failed);
        restore.restore("  \n ");
        // No waiting here: restore() emits failed before it returns, without starting the
        // coroutine.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(1).toString(), QString("connect.enterSecretKey"));
    }

    // A terminal asks to be approved: the request is looked up first, and the answer is the content key for
    // a terminal of the newer exchange, the secret for an older one (shown as getting full access); a request
    // the server does not know sends nothing and still succeeds.
    void approvesATerminal_data() {
        QTest::addColumn<QString>("terminal");
        QTest::newRow("newer exchange") << "v2";
        QTest::newRow("older exchange") << "v1";
        QTest::newRow("unknown request") << "none";
    }
    void approvesATerminal() {
        QFETCH(QString, terminal);
        Device approving(standIn, standIn.createAccount());
        Terminal companion;
        companion.keys =
            *boxKeyPairFromSeed(QByteArray(32, char(terminal.size() + QTest::currentDataTag()[0])));
        const QString keyText = encodeBase64(companion.keys.publicKey);
        // The "none" row leaves the key unregistered, so the look-up meets a request the server
        // does not know.
        if (terminal != "none") {
            const auto opened =
                QCoro::waitFor(postJson(&approving.network, standIn.url() + "/v1/auth/request",
                                        {{"publicKey", keyText}, {"supportsV2", terminal == "v2"}}));
            QVERIFY(opened.ok());
        }
        LinkApproval approval;
        approval.setDoor(approving.door.get());
        approval.setKind(LinkApproval::Kind::Terminal);
        QSignalSpy alerts(&approval, &LinkApproval::alert);
        QSignalSpy finished(&approval, &LinkApproval::finished);
        approval.lookUp(companion.key());
        // Checked without waiting: lookUp() has to enter Checking before it returns, or the wait
        // on the next line could end at once on an old state.
        QCOMPARE(approval.request(), LinkApproval::Request::Checking);
        QTRY_VERIFY_WITH_TIMEOUT(approval.request() != LinkApproval::Request::Checking, 10000);
        QCOMPARE(approval.request(), terminal == "v2"   ? LinkApproval::Request::Pending
                                     : terminal == "v1" ? LinkApproval::Request::FullAccess
                                                        : LinkApproval::Request::Answered);
        // Comes after the look-up has settled. For the v1 row this order matters, as the secret is
        // sent only for a request already shown as FullAccess.
        approval.processAuthUrl("tandry://terminal?" + companion.key());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(alerts.first().at(1).toString(), QString("Terminal connected successfully"));
        // The alert text is the same in all rows; the flag of finished is what tells an answered
        // request from an unknown one.
        QCOMPARE(finished.first().first().toBool(), terminal != "none");
        if (terminal == "none")
            return;

        // Posting the same key again is how a terminal polls: the server now replies with the
        // state and the encrypted response.
        const auto polled = QCoro::waitFor(
            postJson(&approving.network, standIn.url() + "/v1/auth/request", {{"publicKey", keyText}}));
        const QJsonObject answer = polled.json()->toObject();
        QCOMPARE(answer.value("state").toString(), QString("authorized"));
        const auto opened =
            decryptBox(*decodeBase64(answer.value("response").toString()), companion.keys.secretKey.view());
        QVERIFY(opened);
        // A newer terminal receives a zero byte followed by the content public key, an older one
        // the bare secret bytes. Comparing the whole plaintext also shows that the secret is not
        // sent along to a v2 terminal.
        if (terminal == "v2")
            QCOMPARE(opened->toByteArray(), QByteArray(1, '\0') + approving.account->contentPublicKey);
        else
            QCOMPARE(opened->toByteArray(), approving.account->secretBytes);
    }

    // A link any page can open, accepted before its request was shown as getting full access: an older
    // terminal gets nothing. Another terminal's look-up does not count for it either.
    void theSecretGoesOnlyToARequestShownAsGettingFullAccess() {
        Device approving(standIn, standIn.createAccount());
        // Registers a request that declares no support for the newer exchange, so approving it
        // would mean handing over the secret.
        const auto open = [&](char seed) {
            Terminal companion;
            companion.keys = *boxKeyPairFromSeed(QByteArray(32, seed));
            const auto opened = QCoro::waitFor(
                postJson(&approving.network, standIn.url() + "/v1/auth/request",
                         {{"publicKey", encodeBase64(companion.keys.publicKey)}, {"supportsV2", false}}));
            return opened.ok() ? companion : Terminal{};
        };
        const Terminal older = open('F'); // seeds no other test uses: the stand-in keeps its requests
        const Terminal other = open('G');
        LinkApproval approval;
        approval.setDoor(approving.door.get());
        approval.setKind(LinkApproval::Kind::Terminal);
        QSignalSpy alerts(&approval, &LinkApproval::alert);
        QSignalSpy finished(&approval, &LinkApproval::finished);
        // First attempt, with no look-up at all. It must finish with a failure and leave the
        // request unanswered.
        approval.processAuthUrl("tandry://terminal?" + older.key());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        // Brings the object into the FullAccess state, but for the other key. The second attempt
        // then shows that the permission belongs to one key and not to the object.
        approval.lookUp(other.key());
        QTRY_COMPARE_WITH_TIMEOUT(approval.request(), LinkApproval::Request::FullAccess, 10000);
        approval.processAuthUrl("tandry://terminal?" + older.key());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
        for (const QList<QVariant>& alert : alerts)
            QCOMPARE(alert.at(1).toString(), QString("Failed to connect terminal"));
        for (const QList<QVariant>& outcome : finished)
            QVERIFY(!outcome.first().toBool());
        const auto polled = QCoro::waitFor(postJson(&approving.network, standIn.url() + "/v1/auth/request",
                                                    {{"publicKey", encodeBase64(older.keys.publicKey)}}));
        // Asks the server itself: the state is still "requested", so neither attempt stored an
        // answer, whatever the alerts said.
        QCOMPARE(polled.json()->toObject().value("state").toString(), QString("requested"));
    }

    void aLinkOfTheOtherKindIsRefused() {
        Device approving(standIn, standIn.createAccount());
        LinkApproval approval;
        approval.setDoor(approving.door.get());
        approval.setKind(LinkApproval::Kind::Terminal);
        QSignalSpy alerts(&approval, &LinkApproval::alert);
        // The link names an account while the object is set to Terminal, so it is refused for its
        // kind whatever the key part holds.
        approval.processAuthUrl("tandry:///account?AAAA");
        QTRY_COMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().at(1).toString(), QString("Invalid authentication URL"));
    }

    // The server screen's check: the stand-in's root page carries the welcome text; a page without it, or an
    // error status, is refused.
    void checksTheServer_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("root page") << ""
                                   << "";
        // A real endpoint that answers with a success status, so the check gets past the status
        // test and fails on the body.
        QTest::newRow("a page without the welcome text") << "/v1/auth/request/status?publicKey=AAAA"
                                                         << "server.notValidTandryServer";
        QTest::newRow("an error status") << "/no/such/page"
                                         << "server.serverReturnedError";
    }
    void checksTheServer() {
        QFETCH(QString, path);
        QFETCH(QString, error);
        QNetworkAccessManager network;
        // The path is appended to the address as if the user had typed it; an empty path gives the
        // root page.
        const ServerCheck check = QCoro::waitFor(checkServer(&network, standIn.url() + path));
        QCOMPARE(check.usable, error.isEmpty());
        QCOMPARE(check.errorKey, error);
    }
};

// No screen is needed, but the network calls and timed waits need the event loop of the
// QCoreApplication this macro creates.
QTEST_GUILESS_MAIN(TestDoorStandIn)
#include "test_door_standin.moc"
