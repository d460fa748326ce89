#pragma once
// A D-Bus session bus of the test's own (dbus-daemon), made this process's session bus: the desktop's
// services are stood in for on it, and nothing reaches the machine's own bus.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QtGlobal>

// Starts the bus in `bus`; its address, or empty when it could not start (dbus-daemon missing or silent).
inline QByteArray startPrivateSessionBus(QProcess& bus) {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) {
        qWarning("dbus-daemon is needed (Debian package dbus-daemon)");
        return {};
    }
    bus.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    if (!bus.waitForStarted() || !bus.waitForReadyRead(10000))
        return {};
    const QByteArray address = bus.readLine().trimmed();
    if (!address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return address;
}
