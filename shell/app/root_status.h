#pragma once

#include <QObject>
#include <QString>

namespace tandry::shell {

// What the program's root shows until the real screens arrive: the connection status and how many sessions
// the client sees.
class RootStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString connectionStatus READ connectionStatus NOTIFY changed)
    Q_PROPERTY(int sessionCount READ sessionCount NOTIFY changed)
    Q_PROPERTY(QString lastRoute READ lastRoute NOTIFY changed)
    // The status and the count as the interface language says them.
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY changed)
    Q_PROPERTY(QString sessionCountText READ sessionCountText NOTIFY changed)
    // The theme's status colour for the connection: "status." + this.
    Q_PROPERTY(QString statusColorKey READ statusColorKey NOTIFY changed)
public:
    using QObject::QObject;

    QString connectionStatus() const { return m_connectionStatus; }
    int sessionCount() const { return m_sessionCount; }
    QString lastRoute() const { return m_lastRoute; }
    QString connectionText() const;
    QString sessionCountText() const;
    QString statusColorKey() const;

    void setConnectionStatus(const QString& status);
    void setSessionCount(int count);
    void setLastRoute(const QString& route);

signals:
    void changed();

private:
    QString m_connectionStatus = QStringLiteral("disconnected");
    int m_sessionCount = 0;
    QString m_lastRoute;
};

} // namespace tandry::shell
