#pragma once

#include <QObject>
#include <QString>

namespace tandry::testing {

// Where a screen's navigation goes in tests, as its `client.navigator`: the last route pushed, and how often
// it went back.
class RouteRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastRoute MEMBER m_lastRoute NOTIFY changed)
    Q_PROPERTY(int backs MEMBER m_backs NOTIFY changed)
public:
    Q_INVOKABLE void push(const QString& route) {
        m_lastRoute = route;
        emit changed();
    }
    Q_INVOKABLE bool back() {
        ++m_backs;
        emit changed();
        return true;
    }
    Q_INVOKABLE void navigateToSession(const QString& id) { push(QStringLiteral("/session/") + id); }
    Q_INVOKABLE void reset() {
        m_lastRoute.clear();
        m_backs = 0;
        emit changed();
    }
signals:
    void changed();

private:
    QString m_lastRoute;
    int m_backs = 0;
};

} // namespace tandry::testing
