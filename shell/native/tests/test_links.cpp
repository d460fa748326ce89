#include "native/link_opener.h"
#include "native/single_instance.h"
#include "native/tandry_link.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace tandry::shell;

class TestLinks : public QObject {
    Q_OBJECT
private slots:
    void normalizeExternalUrl_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::newRow("trimmed") << "  https://example.com  "
                                 << "https://example.com";
        QTest::newRow("bare host") << "example.com/a"
                                   << "https://example.com/a";
        QTest::newRow("other scheme kept") << "ftp://example.com"
                                           << "ftp://example.com";
        QTest::newRow("scheme any case") << "HTTP://example.com"
                                         << "HTTP://example.com";
        QTest::newRow("mailto kept") << "mailto:a@b"
                                     << "mailto:a@b";
        QTest::newRow("tel kept") << "tel:+123"
                                  << "tel:+123";
        QTest::newRow("scheme must start with a letter") << "1a://x"
                                                         << "https://1a://x";
    }
    void normalizeExternalUrl() {
        QFETCH(QString, text);
        QFETCH(QString, url);
        QCOMPARE(tandry::shell::normalizeExternalUrl(text), url);
    }

    void tandryLinksRouteToScreens_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("route");
        QTest::newRow("new") << "tandry://new"
                             << "/new";
        QTest::newRow("new with slash") << "tandry://new/"
                                        << "/new";
        QTest::newRow("session") << "tandry://session/abc-123"
                                 << "/session/abc-123";
        QTest::newRow("session id stays one segment") << "tandry://session/a%2Fb"
                                                      << "/session/a%2Fb";
        QTest::newRow("scheme case") << "TANDRY://session/x"
                                     << "/session/x";
        QTest::newRow("no id") << "tandry://session/"
                               << "";
        QTest::newRow("two segments") << "tandry://session/a/b"
                                      << "";
        QTest::newRow("unknown screen") << "tandry://settings"
                                        << "";
        QTest::newRow("other scheme") << "https://session/x"
                                      << "";
    }
    void tandryLinksRouteToScreens() {
        QFETCH(QString, link);
        QFETCH(QString, route);
        QCOMPARE(routeForTandryLink(link).value_or(QString()), route);
    }

    void laterLaunchHandsItsLinkToTheRunningOne() {
        const QString name = "tandry-test-" + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance first(name);
        SingleInstance second(name);
        QVERIFY(!second.forwardToRunning("tandry://new", 200)); // nobody runs yet
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::messageReceived);
        QVERIFY(second.forwardToRunning("tandry://session/abc", 200));
        QVERIFY(received.wait(2000));
        QCOMPARE(received.first().first().toString(), QString("tandry://session/abc"));
    }
};

QTEST_GUILESS_MAIN(TestLinks)
#include "test_links.moc"
