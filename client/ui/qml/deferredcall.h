#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tandry {

// Work put off to the next turn of the event loop, once however often it is asked for, and never after this
// object is gone. Qt.callLater would keep the call of a view that is destroyed meanwhile (a list rebuilding
// its rows) and run its compiled function on the dead view.
class DeferredCall : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    Q_INVOKABLE void schedule();

signals:
    void triggered();

private:
    bool m_pending = false;
};

} // namespace tandry
