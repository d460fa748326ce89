#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace tandry::shell {

// Shows the client's notifications (a new agent reply while the window is in the background) through the
// desktop's notification service over D-Bus. Without one (headless, CI) nothing is shown and nothing fails.
// A click on a notification that belongs to a session asks for that session to open.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    void notify(const QString& title, const QString& body, const QString& sessionId = {});

signals:
    void sessionActivated(const QString& sessionId);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    QHash<uint, QString> m_sessions; // notification id -> session
};

} // namespace tandry::shell
