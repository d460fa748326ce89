#pragma once

#include "sync/scheduler_ref.h"

#include <QString>
#include <functional>
#include <optional>

namespace tandry {

// Keeps the Siri snapshot file current: every trigger (a store change, the window shown or hidden) arms one
// 2-second timer, and when it fires the snapshot is built from the state of that moment and written unless
// it is the text written last. Triggers while the timer is armed are absorbed.
class SiriBridge {
public:
    static constexpr int throttleMs = 2000;

    struct Dependencies {
        // The snapshot text, or none when there is nothing to write (signed out, engine not started).
        std::function<std::optional<QString>()> build;
        // Writes the text; returns the error, or none on success.
        std::function<std::optional<QString>(const QString& json)> write;
        Scheduler* scheduler = nullptr; // default: real timers
    };

    explicit SiriBridge(Dependencies dependencies);
    ~SiriBridge();
    SiriBridge(const SiriBridge&) = delete;
    SiriBridge& operator=(const SiriBridge&) = delete;

    // Only inside the desktop program is there a container for the extension to read; elsewhere the bridge
    // never starts. A second start does nothing.
    void start(bool insideDesktopProgram);
    bool isStarted() const { return m_started; }

    // A change worth a new snapshot; nothing before start.
    void trigger();
    bool isArmed() const { return m_timer.has_value(); }

private:
    void fire();

    Dependencies m_deps;
    SchedulerRef m_scheduler;
    bool m_started = false;
    std::optional<Scheduler::Handle> m_timer;
    QString m_lastWritten; // only in memory: a new run writes its first snapshot again
};

} // namespace tandry
