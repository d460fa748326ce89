#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace tandry::shell {

// Shows the client's notifications (a new agent reply while the user is not looking) through the desktop's
// notification service over D-Bus, and reports a click with the data the notification was posted with.
// Without a service (headless, CI) nothing is shown and nothing fails.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    void notify(const QString& title, const QString& body, const QJsonObject& data);

signals:
    void activated(const QJsonObject& data);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    QHash<uint, QJsonObject> m_shown; // notification id -> its data
};

} // namespace tandry::shell
