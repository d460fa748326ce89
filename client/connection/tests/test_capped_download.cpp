/*
 * Runs CappedDownload against an ImageServer and checks what it keeps, what it reports and when it
 * hangs up. Most tests construct a download, attach a spy to its finished signal, wait for that
 * signal and then read the error and data. The spy can only be attached after construction, so
 * these tests rely on the signal coming later, from the event loop.
 */
#include "connection/capped_download.h"
#include "support/image_server.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

class CappedDownloadTest : public QObject {
    Q_OBJECT

    QNetworkAccessManager network;

    // The limit is 1048576 bytes, which the expected error text gives as 1 MB.
    static CappedDownload::Options megabyte() {
        CappedDownload::Options options;
        options.limit = 1024 * 1024;
        return options;
    }

private slots:
    // Too large, counted or announced, or not an image: the transfer stops, the failure says why, and none
    // of the body is kept.
    void refusedDownloadsStopAndKeepNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("endless body") << "/endless"
                                      << "Larger than 1 MB";
        QTest::newRow("announced 600 MB") << "/announced"
                                          << "Larger than 1 MB";
        QTest::newRow("a web page") << "/page"
                                    << "Not an image (text/html)";
    }
    void refusedDownloadsStopAndKeepNothing() {
        QFETCH(QString, path);
        QFETCH(QString, error);
        ImageServer server;
        CappedDownload download(&network, QUrl(server.url(path)), megabyte());
        QSignalSpy finished(&download, &CappedDownload::finished);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(download.error(), error);
        QVERIFY(download.data().isEmpty());
        // The count may pass the limit by up to 256 KB, 1310720 bytes in all, since data arrives
        // in chunks and the last one can cross the limit.
        QVERIFY2(download.received() <= 1024 * 1024 + 256 * 1024,
                 qPrintable(QString::number(download.received())));
        // The peer sees the connection closed and stops sending soon after the limit.
        QTRY_VERIFY_WITH_TIMEOUT(server.allClosed(), 20000);
        // The server can send more than the client reads, because socket buffers fill in between,
        // so this bound is far looser than the one on received bytes.
        QVERIFY2(server.bodyBytesSent() < 32 * 1024 * 1024,
                 qPrintable(QString::number(server.bodyBytesSent())));
        // Checked again because the wait above ran the event loop, where closing the connection
        // could have raised a second finished.
        QCOMPARE(finished.count(), 1);
    }

    void anImageArrivesWhole() {
        ImageServer server;
        CappedDownload download(&network, QUrl(server.url("/picture.png")), megabyte());
        QSignalSpy finished(&download, &CappedDownload::finished);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(download.error(), QString());
        // The escape ends at 89 because P is not a hex digit, so these are the first four bytes of
        // the PNG signature.
        QVERIFY(download.data().startsWith("\x89PNG"));
    }

    // Its owner gone, a download in progress hangs up.
    void destroyingTheDownloadStopsIt() {
        ImageServer server;
        auto download = std::make_unique<CappedDownload>(&network, QUrl(server.url("/trickle")),
                                                         CappedDownload::Options{});
        // Some bytes must have arrived first, so that the reset interrupts a running transfer and
        // not one yet to start.
        QTRY_VERIFY_WITH_TIMEOUT(download->received() > 0, 20000);
        download.reset();
        QTRY_VERIFY_WITH_TIMEOUT(server.allClosed(), 20000);
    }

    // A redirect is followed to another web address only: never to a local file or another scheme.
    void redirectsStayOnTheWeb_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("kept");
        QTest::newRow("an image") << "/picture.png" << true;
        QTest::newRow("a local file") << "file:///etc/passwd" << false;
        QTest::newRow("a data address") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/picture.png" << false;
    }
    void redirectsStayOnTheWeb() {
        QFETCH(QString, target);
        QFETCH(bool, kept);
        ImageServer server;
        // Only a target that is a path gets the server's address in front; the others are passed
        // on as they are.
        const QString to = target.startsWith('/') ? server.url(target) : target;
        CappedDownload download(
            &network, QUrl(server.url("/redirect?to=" + QString::fromLatin1(QUrl::toPercentEncoding(to)))),
            megabyte());
        QSignalSpy finished(&download, &CappedDownload::finished);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(download.error().isEmpty(), kept);
        QCOMPARE(download.data().startsWith("\x89PNG"), kept);
        // The check above would also pass for data that merely isn't a PNG, so a refused redirect
        // must leave nothing at all.
        if (!kept)
            QVERIFY(download.data().isEmpty());
    }

    void onlyWebAddressesAreFetched() {
        CappedDownload download(&network, QUrl("file:///etc/passwd"), megabyte());
        QSignalSpy finished(&download, &CappedDownload::finished);
        // No server is needed here. The refusal must still arrive through the event loop: a signal
        // sent inside the constructor would come before the spy and leave the count at 0.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(download.error(), QString("Unsupported address"));
    }
};

QTEST_GUILESS_MAIN(CappedDownloadTest)
#include "test_capped_download.moc"
