#pragma once

#include "connection/scheduler.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace tandry::rooms {

// Plain "/remind" reminders: a desktop notification after the given delay, for as long as the program runs
// (a sign-out cancels them). Delays longer than a timer can hold are waited out in steps.
class Reminders {
public:
    using Show = std::function<void(const QString& title, const QString& body, const QJsonObject& data)>;
    static constexpr qint64 kStepMs = 24LL * 60 * 60 * 1000;

    Reminders(Scheduler& scheduler, Show show);
    ~Reminders();
    Reminders(const Reminders&) = delete;
    Reminders& operator=(const Reminders&) = delete;

    void schedule(const QString& title, const QString& body, qint64 delayMs, const QJsonObject& data);
    void cancelAll();
    int pending() const { return int(m_pending.size()); }

private:
    struct Pending {
        quint64 id;
        Scheduler::Handle timer;
    };
    void wait(quint64 id, QString title, QString body, qint64 remainingMs, QJsonObject data);

    Scheduler& m_scheduler;
    Show m_show;
    QList<Pending> m_pending;
    quint64 m_next = 1;
};

} // namespace tandry::rooms
