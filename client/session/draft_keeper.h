#pragma once

#include "connection/scheduler.h"

#include <QString>
#include <functional>
#include <optional>

namespace tandry::session {

// Keeps one composer's text and the store's draft of its session in step. It remembers the last text it
// saved: a change to or from blank is saved at once, other changes after `autoSaveInterval` without further
// change; leaving the screen, switching sessions or the app going to the background saves what is pending.
class DraftKeeper {
public:
    // Called with the session id and the text to store, or nullopt to remove the draft.
    using Save = std::function<void(const QString& sessionId, const std::optional<QString>& text)>;

    DraftKeeper(Scheduler& scheduler, Save save, int autoSaveInterval = 2000);
    ~DraftKeeper();
    DraftKeeper(const DraftKeeper&) = delete;
    DraftKeeper& operator=(const DraftKeeper&) = delete;

    // The screen shows a session (or gains focus again). Returns the text the composer should take: the
    // stored draft when the composer is empty; nullopt when the composer keeps what it holds.
    std::optional<QString> restore(const QString& sessionId, const std::optional<QString>& storedDraft,
                                   const QString& composerText);
    // The composer's text changed.
    void textChanged(const QString& text);
    // Saves a text that differs from the last saved one at once (leaving, background, switching sessions).
    void flush();
    // After a send: removes the stored draft.
    void clearDraft();

    const QString& sessionId() const { return m_sessionId; }
    const QString& lastSaved() const { return m_lastSaved; }
    bool hasPendingSave() const { return m_pending.has_value(); }

private:
    void cancelPending();
    void save(const QString& text);

    Scheduler& m_scheduler;
    Save m_save;
    int m_interval;
    QString m_sessionId;
    QString m_text;
    QString m_lastSaved;
    std::optional<Scheduler::Handle> m_pending;
};

} // namespace tandry::session
