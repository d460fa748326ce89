#pragma once

#include <QObject>
#include <QString>

namespace tandry::testing {

// Where a screen's presses go in tests, as its `client.navigator`: the last route pushed.
class RouteRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastRoute MEMBER m_lastRoute NOTIFY pushed)
public:
    Q_INVOKABLE void push(const QString& route) {
        m_lastRoute = route;
        emit pushed();
    }
signals:
    void pushed();

private:
    QString m_lastRoute;
};

} // namespace tandry::testing
