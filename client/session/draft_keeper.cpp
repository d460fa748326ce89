/*
 * Decides when a composer's text goes to the store: at once when it turns blank or stops being
 * blank, otherwise through a single scheduled task that each change cancels and starts anew.
 * restore() sets the session that later saves are written under; while that id is empty, nothing
 * is written. save() notes the text as saved before it calls the store, so that the same text is
 * not written twice in a row.
 */
#include "session/draft_keeper.h"

namespace tandry::session {

namespace {
bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}
} // namespace

DraftKeeper::DraftKeeper(Scheduler& scheduler, Save save, int autoSaveInterval)
    : m_scheduler(scheduler)
    , m_save(std::move(save))
    , m_interval(autoSaveInterval) {
}

DraftKeeper::~DraftKeeper() {
    // The scheduled task holds `this`. Text still pending is dropped here, so an owner that wants
    // it kept calls flush() first.
    cancelPending();
}

std::optional<QString> DraftKeeper::restore(const QString& sessionId,
                                            const std::optional<QString>& storedDraft,
                                            const QString& composerText) {
    if (sessionId != m_sessionId) {
        // Has to come before the id changes: save() writes under m_sessionId, and the pending text
        // belongs to the old session.
        flush();
        m_sessionId = sessionId;
    }
    m_text = composerText;
    if (!storedDraft || isBlank(*storedDraft)) {
        m_lastSaved.clear();
        return std::nullopt;
    }
    if (!composerText.isEmpty())
        return std::nullopt; // what the user typed wins over the stored draft
    // Counts as saved already, so the composer reporting this same text back schedules nothing.
    m_lastSaved = *storedDraft;
    m_text = *storedDraft;
    return *storedDraft;
}

void DraftKeeper::textChanged(const QString& text) {
    cancelPending();
    m_text = text;
    if (m_sessionId.isEmpty() || text == m_lastSaved)
        return;
    const bool blank = isBlank(text);
    const bool savedBlank = isBlank(m_lastSaved);
    if (blank && savedBlank)
        return;
    if (blank != savedBlank) {
        save(text);
        return;
    }
    m_pending = m_scheduler.schedule(QStringLiteral("draft-autosave"), m_interval, [this] {
        // The task has fired; without this, hasPendingSave() would stay true.
        m_pending.reset();
        save(m_text);
    });
}

void DraftKeeper::flush() {
    cancelPending();
    if (m_sessionId.isEmpty() || m_text == m_lastSaved)
        return;
    save(m_text);
}

void DraftKeeper::clearDraft() {
    cancelPending();
    m_lastSaved.clear();
    m_text.clear();
    if (!m_sessionId.isEmpty())
        m_save(m_sessionId, std::nullopt);
}

void DraftKeeper::cancelPending() {
    if (m_pending)
        m_scheduler.cancel(*m_pending);
    m_pending.reset();
}

void DraftKeeper::save(const QString& text) {
    m_lastSaved = text;
    m_save(m_sessionId, isBlank(text) ? std::nullopt : std::optional<QString>(text));
}

} // namespace tandry::session
