// The desktop's settings portal is read without holding up the start: against a private session bus whose
// portal answers slowly, the window's scheme and motion watchers are built at once and follow the answers
// when they arrive.
#include "private_session_bus.h"
#include "systemcolorscheme.h"
#include "systemreducedmotion.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

namespace {

// Answers the settings portal's Read after a pause, from its own thread.
class SlowPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    int delayMs = 600;

public slots:
    QDBusVariant Read(const QString& settingNamespace, const QString& key) {
        QThread::msleep(static_cast<unsigned long>(delayMs));
        if (settingNamespace == "org.freedesktop.appearance" && key == "color-scheme")
            return QDBusVariant(QVariant::fromValue(QDBusVariant(uint(1)))); // dark, wrapped twice
        if (settingNamespace == "org.gnome.desktop.interface" && key == "enable-animations")
            return QDBusVariant(false);
        return QDBusVariant(QString());
    }
};

} // namespace

class TestDesktopSettings : public QObject {
    Q_OBJECT
    QProcess bus;
    QThread portalThread;
    SlowPortal portal;

private slots:
    void initTestCase() {
        const QByteArray address = startPrivateSessionBus(bus);
        QVERIFY2(!address.isEmpty(), "a private session bus (dbus-daemon) did not start");

        portal.moveToThread(&portalThread);
        portalThread.start();
        QDBusConnection connection = QDBusConnection::connectToBus(QString::fromUtf8(address), "portal");
        QVERIFY(connection.isConnected());
        QVERIFY(connection.registerObject("/org/freedesktop/portal/desktop", &portal,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(connection.registerService("org.freedesktop.portal.Desktop"));
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus("portal");
        portalThread.quit();
        portalThread.wait();
        bus.kill();
        bus.waitForFinished();
    }

    void aSlowPortalDoesNotHoldUpTheStart() {
        QElapsedTimer clock;
        clock.start();
        tandry::SystemColorScheme scheme;
        tandry::SystemReducedMotion motion;
        // Three reads of 600 ms each would block for well over a second.
        QVERIFY2(clock.elapsed() < 300, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(scheme.isDark(), false); // the palette's answer meanwhile
        QCOMPARE(motion.isReduced(), false);

        QSignalSpy darkened(&scheme, &tandry::SystemColorScheme::darkChanged);
        QTRY_VERIFY_WITH_TIMEOUT(scheme.isDark(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(motion.isReduced(), 10000);
        QCOMPARE(darkened.count(), 1);
    }
};

QTEST_MAIN(TestDesktopSettings)
#include "test_desktop_settings.moc"
