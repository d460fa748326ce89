#include "rooms/models/link_preview.h"
#include "rooms/rooms_client.h"
#include "store/key_value_store.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace tandry;
using namespace tandry::rooms;

namespace {

// The server's /v1/link-preview on loopback. What it answers depends on the last path segment of the asked
// link: "page" a preview, "gone" 404, "busy" 503, "stall" the headers and a piece of the body, then nothing.
class PreviewServer : public QObject {
public:
    PreviewServer() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int asked(const QString& link) const { return m_asked.value(link); }
    int stalled = 0; // stalled answers whose headers went out

private:
    void answer(QTcpSocket* socket) {
        const QByteArray head = socket->readAll();
        const QByteArray target = head.mid(4, head.indexOf(' ', 4) - 4);
        const QString link =
            QUrlQuery(QUrl(QString::fromLatin1(target)).query()).queryItemValue("url", QUrl::FullyDecoded);
        ++m_asked[link];
        const QString kind = link.section('/', -1);
        QByteArray reply;
        if (kind == u"page")
            reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 17\r\n\r\n"
                    "{\"title\":\"Notes\"}";
        else if (kind == u"gone")
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        else if (kind == u"busy")
            reply = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n";
        else
            reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n{\"tit";
        socket->write(reply);
        socket->flush();
        if (kind == u"stall")
            ++stalled;
    }

    QTcpServer m_server;
    QHash<QString, int> m_asked;
};

} // namespace

class TestLinkPreview : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    PreviewServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<KeyValueStore> m_store;
    std::unique_ptr<RoomsClient> m_rooms;

    // A row showing `link` comes and waits until the server has answered what it will.
    std::unique_ptr<LinkPreview> show(const QString& link) {
        auto preview = std::make_unique<LinkPreview>();
        preview->setRooms(m_rooms.get());
        preview->setUrl(link);
        return preview;
    }

private slots:
    void initTestCase() {
        m_store = std::make_unique<KeyValueStore>(m_dir.path(), "rooms");
        RoomsClient::Dependencies deps;
        deps.network = &m_network;
        deps.serverUrl = [this] {
            return m_server.url();
        };
        deps.credentials = [] {
            return std::optional<AuthCredentials>(AuthCredentials{"token", "secret"});
        };
        deps.store = m_store.get();
        m_rooms = std::make_unique<RoomsClient>(deps);
    }
    void init() { LinkPreview::clearCache(); }

    // What the server finished saying is kept for the run: the row that comes back asks nothing again.
    void answersAreKept_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a preview") << "https://example.com/page" << true;
        QTest::newRow("a refusal") << "https://example.com/gone" << false;
    }
    void answersAreKept() {
        QFETCH(QString, link);
        QFETCH(bool, shown);
        auto first = show(link);
        QTRY_VERIFY(first->answered());
        QCOMPARE(first->shown(), shown);
        first.reset();
        auto again = show(link);
        QVERIFY(again->answered());
        QCOMPARE(again->shown(), shown);
        QCOMPARE(m_server.asked(link), 1);
    }

    // A server in trouble says nothing about the link: the next row asks again.
    void aServerErrorIsAskedAgain() {
        const QString link = "https://example.com/busy";
        auto first = show(link);
        QTRY_COMPARE(m_server.asked(link), 1);
        QTest::qWait(200);
        QVERIFY(!first->answered());
        first.reset();
        auto again = show(link);
        QTRY_COMPARE(m_server.asked(link), 2);
    }

    // The row scrolls away after the headers came and before the body did: the cut-off call is no answer,
    // and the row that shows the link again asks for it again.
    void aCallCutOffAfterItsHeadersIsAskedAgain() {
        const QString link = "https://example.com/stall";
        auto first = show(link);
        QTRY_COMPARE(m_server.stalled, 1);
        QTest::qWait(300); // the headers reach the client
        QVERIFY(!first->answered());
        first.reset();
        auto again = show(link);
        QVERIFY(!again->answered());
        QTRY_COMPARE(m_server.asked(link), 2);
    }
};

QTEST_GUILESS_MAIN(TestLinkPreview)
#include "test_link_preview.moc"
