#pragma once

#include "connection/life_guard.h"

#include <QCoroTask>
#include <QObject>
#include <functional>

namespace tandry {

// Runs a screen's action at most once at a time; further presses while it runs are ignored. A failure shows
// an alert titled "Error" with the TandryError's message, or "Unknown error" for any other failure. Once the
// object is destroyed, a running action ends silently: nothing of the object is touched.
class TandryAction : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    using Action = std::function<QCoro::Task<>()>;
    using Alert = std::function<void(const QString& title, const QString& message)>;

    TandryAction(Action action, Alert alert, QObject* parent = nullptr);

    bool isLoading() const { return m_loading; }
    Q_INVOKABLE void run();

signals:
    void isLoadingChanged();

private:
    QCoro::Task<> runOnce();
    void setLoading(bool loading);

    Action m_action;
    Alert m_alert;
    bool m_loading = false;
    LifeGuard m_life; // last: ends first
};

} // namespace tandry
