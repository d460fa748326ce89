/*
 * Follows an id through the two steps that put it into a URL: pathSegment escapes it, then
 * serverUrl builds the address, which must be invalid if the id would act as a path step. Each row
 * gives the escaped text and the path QUrl would send; the two differ where QUrl undoes an escape.
 */
#include "connection/http.h"

#include <QTest>

using namespace tandry;

// Ids placed into URL paths and query texts.
class HttpPathsTest : public QObject {
    Q_OBJECT

private slots:
    void anIdIsOneSegment_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("sentPath"); // empty: the request is refused before it leaves
        QTest::newRow("plain") << "abc-1_2.3~"
                               << "abc-1_2.3~"
                               << "/v1/sessions/abc-1_2.3~/messages";
        QTest::newRow("slash and query") << "a/b?c#d"
                                         << "a%2Fb%3Fc%23d"
                                         << "/v1/sessions/a%2Fb%3Fc%23d/messages";
        QTest::newRow("dot") << "."
                             << "%2E"
                             << "";
        // Decoded, the path would be /v1/sessions/../messages, which resolves to /v1/messages and
        // so leaves the sessions; the URL has to come out invalid.
        QTest::newRow("dot dot") << ".."
                                 << "%2E%2E"
                                 << "";
        // Escaped like the shorter runs of dots, but three dots have no special meaning in a path,
        // so this id may be sent even after QUrl decodes it.
        QTest::newRow("three dots") << "..."
                                    << "%2E%2E%2E"
                                    << "/v1/sessions/.../messages";
        // The escaped slashes keep the dots inside a longer segment, so they need no escape
        // themselves.
        QTest::newRow("encoded slashes around dots") << "a/../b"
                                                     << "a%2F..%2Fb"
                                                     << "/v1/sessions/a%2F..%2Fb/messages";
        QTest::newRow("dots inside a name stay") << "..a"
                                                 << "..a"
                                                 << "/v1/sessions/..a/messages";
        QTest::newRow("non-ASCII") << QString::fromUtf8("é") << "%C3%A9"
                                   << "/v1/sessions/%C3%A9/messages";
    }
    void anIdIsOneSegment() {
        QFETCH(QString, id);
        QFETCH(QString, segment);
        QFETCH(QString, sentPath);
        QCOMPARE(pathSegment(id), segment);
        // QUrl decodes "%2E" again, so the id must never reach the wire as a climbing segment.
        const QUrl url = serverUrl("http://127.0.0.1:1", "/v1/sessions/" + pathSegment(id) + "/messages");
        QCOMPARE(url.isValid(), !sentPath.isEmpty());
        if (url.isValid())
            QCOMPARE(url.path(QUrl::FullyEncoded), sentPath);
    }
};

QTEST_GUILESS_MAIN(HttpPathsTest)
#include "test_http_paths.moc"
