#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <optional>

namespace tandry::shell {

// Shows the client's notifications (a new agent reply while the user is not looking, a Rooms reply or
// reminder) through the desktop's notification service over D-Bus, and reports a click with the data the
// notification was posted with. Without a service (headless, CI) nothing is shown and nothing fails.
// Titles and bodies are plain text, whoever wrote them: a service that reads markup in bodies gets the body
// escaped, so an agent's "<a href>" or "<img>" shows as the characters it is.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    void notify(const QString& title, const QString& body, const QJsonObject& data);
    // Whether the service reads markup in bodies, once it has said (taken as yes until then).
    std::optional<bool> bodyMarkup() const { return m_bodyMarkup; }

signals:
    void activated(const QJsonObject& data);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    QHash<uint, QJsonObject> m_shown; // notification id -> its data
    std::optional<bool> m_bodyMarkup;
};

// A plain text as a notification body in the markup the notification protocol defines (a small XML subset):
// the markup characters escaped, and the control characters XML cannot carry dropped.
QString notificationBodyMarkup(const QString& text);

} // namespace tandry::shell
