#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QTimer;

namespace tandry {

// One-shot timers behind an interface so that timing rules can be driven by a test without waiting.
class Scheduler {
public:
    using Handle = quint64;
    virtual ~Scheduler() = default;
    // `purpose` names the timer for a test that drives it ("reconnect", "connect-timeout", "ping-timeout",
    // ...).
    virtual Handle schedule(const QString& purpose, int ms, std::function<void()> callback) = 0;
    virtual void cancel(Handle handle) = 0;
};

// Real timers on the event loop.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    Handle schedule(const QString& purpose, int ms, std::function<void()> callback) override;
    void cancel(Handle handle) override;

private:
    QObject m_context;
    std::map<Handle, QTimer*> m_timers;
    Handle m_next = 1;
};

} // namespace tandry
