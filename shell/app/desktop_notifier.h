#pragma once

#include <QObject>
#include <QString>

namespace tandry::shell {

// Shows the client's notifications (a new agent reply while the window is in the background) through the
// desktop's notification service over D-Bus. Without one (headless, CI) nothing is shown and nothing fails.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void notify(const QString& title, const QString& body);
};

} // namespace tandry::shell
