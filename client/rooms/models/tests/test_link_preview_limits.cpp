/*
 * Runs LinkPreview through a real RoomsClient against loopback servers to check where the token
 * goes and how large an answer may be. Each test sets the client and then the link, waits for
 * "answered", and looks at what is shown and what the servers were asked. An answer can be final
 * and still show nothing, so "answered" and shown() are checked separately.
 */
#include "connection/limits.h"
#include "loopback_origin.h"
#include "rooms/models/link_preview.h"
#include "rooms/rooms_client.h"
#include "store/key_value_store.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;
using testing::LoopbackOrigin;

// The preview under a link in a Rooms message, asked of the server with the account's token.
class TestLinkPreviewLimits : public QObject {
    Q_OBJECT

    struct Client {
        // The address is captured by value because the client calls the lambda long after this
        // constructor's reference parameter is gone.
        explicit Client(const QString& server)
            : client{{&network, [server] { return server; },
                      [] {
                          return std::optional<AuthCredentials>(AuthCredentials{"secret-token", "secret"});
                      },
                      &store, nullptr, "device"}} {}
        // Members are built in this order and destroyed in reverse. The store needs the folder's
        // path, and the client holds pointers to the store and the network, so it has to stay
        // last.
        QTemporaryDir folder;
        KeyValueStore store{folder.path(), "rooms"};
        QNetworkAccessManager network;
        RoomsClient client;
    };

private slots:
    // Kept answers are shared between LinkPreview objects. Without this, the second data row,
    // which asks for the same link, would get the first row's answer.
    void init() { LinkPreview::clearCache(); }

    // The server's redirect to another origin (another port) is not followed: the token stays with the
    // server.
    void aRedirectKeepsTheTokenAtItsOrigin() {
        // This server comes first because the redirect below needs its address. Its title would
        // show if the redirect were followed.
        LoopbackOrigin other({LoopbackOrigin::ok("{\"title\":\"Elsewhere\"}")});
        LoopbackOrigin server({LoopbackOrigin::redirect(302, other.url(QStringLiteral("/steal")))});
        Client c(server.url());
        LinkPreview preview;
        preview.setRooms(&c.client);
        preview.setUrl(QStringLiteral("https://example.test/a"));
        QTRY_VERIFY_WITH_TIMEOUT(preview.property("answered").toBool(), 10000);
        // This proves that the token really was sent, so the empty request list below does not
        // just mean that nothing went out.
        QCOMPARE(server.requests().first().headers.value("authorization"), QByteArray("Bearer secret-token"));
        QVERIFY(other.requests().isEmpty());
        QVERIFY(!preview.shown());
    }

    // A preview past its limit is refused (and not asked for again); one within it shows.
    void aPreviewPastItsLimitIsRefused_data() {
        QTest::addColumn<qint64>("padding");
        QTest::addColumn<bool>("shown");
        QTest::newRow("within the limit") << qint64(1000) << true;
        // The JSON around the padding adds 30 bytes, so padding equal to the limit already makes
        // the body too long.
        QTest::newRow("past the limit") << limits::kPreviewAnswer << false;
    }
    void aPreviewPastItsLimitIsRefused() {
        QFETCH(qint64, padding);
        QFETCH(bool, shown);
        LoopbackOrigin server(
            {LoopbackOrigin::ok("{\"title\":\"T\",\"description\":\"" + QByteArray(padding, 'd') + "\"}")});
        Client c(server.url());
        LinkPreview preview;
        preview.setRooms(&c.client);
        preview.setUrl(QStringLiteral("https://example.test/b"));
        QTRY_VERIFY_WITH_TIMEOUT(preview.property("answered").toBool(), 10000);
        QCOMPARE(preview.shown(), shown);
        // A second object for the same link has its answer without waiting, and the request count
        // stays at one. This holds for the refused preview as well as for the shown one.
        LinkPreview again;
        again.setRooms(&c.client);
        again.setUrl(QStringLiteral("https://example.test/b"));
        QVERIFY(again.property("answered").toBool()); // from what was kept
        QCOMPARE(server.requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLinkPreviewLimits)
#include "test_link_preview_limits.moc"
