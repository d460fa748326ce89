#pragma once

#include "connection/scheduler.h"

#include <QList>
#include <QString>
#include <functional>
#include <map>

namespace tandry::testing {

// Timers that fire only when the test says so; every request is recorded with its purpose and length.
class ManualScheduler final : public Scheduler {
public:
    struct Request {
        QString purpose;
        int ms;
    };

    Handle schedule(const QString& purpose, int ms, std::function<void()> callback) override;
    void cancel(Handle handle) override;

    // Fires the pending timer of that purpose (the oldest if several); false when none is pending.
    bool fire(const QString& purpose);
    bool isPending(const QString& purpose) const;
    QList<int> requested(const QString& purpose) const;

private:
    struct Timer {
        QString purpose;
        std::function<void()> callback;
    };
    std::map<Handle, Timer> m_pending;
    QList<Request> m_history;
    Handle m_next = 1;
};

} // namespace tandry::testing
