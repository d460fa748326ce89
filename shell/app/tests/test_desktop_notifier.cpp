// Notifications carry text that agents and Rooms members wrote: against a private session bus with a stand-in
// notification service, their bodies arrive escaped for the protocol's body markup (or unchanged for a
// service that reads no markup), and their titles, which the protocol keeps plain, arrive as written.
#include "app/desktop_notifier.h"
#include "private_session_bus.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>

using tandry::shell::DesktopNotifier;

namespace {

// Records what arrives over the bus. It lives on the test's thread, so its slots run only while
// the test turns the event loop, as the QTRY macros do; a blocking call from that thread could not
// be answered.
class StandInNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList capabilities;
    QStringList summaries;
    QStringList bodies;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // Qt matches a D-Bus call to a slot by its argument types, so the unused parameters must stay,
    // in this order.
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        summaries.append(summary);
        bodies.append(body);
        // The count after appending serves as the id: 1 for the first notification after serve(),
        // and never 0, which the protocol does not allow.
        return uint(bodies.size());
    }
};

} // namespace

class TestDesktopNotifier : public QObject {
    Q_OBJECT
    QProcess bus;
    StandInNotifications service;

    // Call this before building the notifier. Clearing the records lets each test expect a size of
    // exactly 1 and read its own message with first().
    void serve(const QStringList& capabilities) {
        service.capabilities = capabilities;
        service.summaries.clear();
        service.bodies.clear();
    }

private slots:
    void initTestCase() {
        // This comes before any use of sessionBus(), which reads the address from the environment
        // on first use and keeps that connection.
        const QByteArray address = startPrivateSessionBus(bus);
        QVERIFY2(!address.isEmpty(), "a private session bus (dbus-daemon) did not start");
        QDBusConnection connection = QDBusConnection::connectToBus(QString::fromUtf8(address), "service");
        // The object is exported before the name is claimed, so whoever sees the name can already
        // call it.
        QVERIFY(connection.registerObject("/org/freedesktop/Notifications", &service,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(connection.registerService("org.freedesktop.Notifications"));
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus("service");
        bus.kill();
        bus.waitForFinished();
    }

    void bodiesAreEscapedForAMarkupService_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sent");
        QTest::newRow("a link and a picture")
            << "Coder in #dev"
            << "See <a href=\"https://x.test\">this</a> <img src=\"/tmp/p\"/>"
            << "See &lt;a href=&quot;https://x.test&quot;&gt;this&lt;/a&gt; "
               "&lt;img src=&quot;/tmp/p&quot;/&gt;";
        // The ampersand of the existing entity is escaped as well, so a reader that decodes once
        // gets back the five characters "&amp;".
        QTest::newRow("an entity stays its characters") << "Fix"
                                                        << "a &amp; b < c"
                                                        << "a &amp;amp; b &lt; c";
        // The newline stays while \x01 and \x1b are dropped: nine characters go in, seven come
        // out.
        QTest::newRow("control characters XML cannot carry") << "Fix"
                                                             << "one\ntwo\x01\x1b"
                                                             << "one\ntwo";
        QTest::newRow("a title keeps its angle brackets") << "<b>Coder</b> & co"
                                                          << "hi"
                                                          << "hi";
    }
    void bodiesAreEscapedForAMarkupService() {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, sent);
        serve({"body", "body-markup", "actions"});
        DesktopNotifier notifier;
        // The value is empty until the capabilities are known. Without this wait the test would
        // exercise the unanswered case, which escapes too and would pass just the same.
        QTRY_COMPARE_WITH_TIMEOUT(notifier.bodyMarkup(), std::optional<bool>(true), 10000);
        notifier.notify(title, body, {{"sessionId", "s"}});
        QTRY_COMPARE_WITH_TIMEOUT(service.bodies.size(), 1, 10000);
        QCOMPARE(service.bodies.first(), sent);
        QCOMPARE(service.summaries.first(), title);
    }

    // Before the service has said what it reads, a body is escaped: showing an entity is the lesser harm.
    void aBodySentBeforeTheServiceAnsweredIsEscaped() {
        serve({"body"});
        DesktopNotifier notifier;
        // Nothing here turns the event loop after the notifier is built, so the service cannot
        // have answered yet. Its list lacks "body-markup", so a known answer would have left the
        // tags alone; the escaped text shows that the unanswered case decided.
        notifier.notify("Coder", "<b>done</b>", {});
        QTRY_COMPARE_WITH_TIMEOUT(service.bodies.size(), 1, 10000);
        QCOMPARE(service.bodies.first(), QString("&lt;b&gt;done&lt;/b&gt;"));
    }

    // A service that reads no markup shows the body as it comes: it gets the text unchanged.
    void aPlainServiceGetsThePlainText() {
        serve({"body", "actions"});
        DesktopNotifier notifier;
        // Here the wait decides the result: sent any earlier, the body would arrive escaped and
        // the comparison would fail.
        QTRY_COMPARE_WITH_TIMEOUT(notifier.bodyMarkup(), std::optional<bool>(false), 10000);
        notifier.notify("Coder", "x < y & <b>z</b>", {});
        QTRY_COMPARE_WITH_TIMEOUT(service.bodies.size(), 1, 10000);
        QCOMPARE(service.bodies.first(), QString("x < y & <b>z</b>"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "test_desktop_notifier.moc"
