#pragma once

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>

namespace tandry {

// Runs a button's press: a plain function, or an asynchronous one (returning a promise) during which the
// button is busy and ignores further presses, whether the promise fulfils or rejects.
class PressAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using QObject::QObject;
    bool busy() const { return m_busy; }

    // Returns false when the press was ignored because an earlier action still runs.
    Q_INVOKABLE bool run(const QJSValue& function);
    Q_INVOKABLE void settle();

Q_SIGNALS:
    void busyChanged();

private:
    void setBusy(bool busy);
    bool m_busy = false;
};

} // namespace tandry
