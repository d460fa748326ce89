/*
 * Puts a secret on the clipboard and keeps at most one timer, which clears it if the same text is
 * still there.
 */
#include "settings/secret_clipboard.h"

namespace tandry {

SecretClipboard::SecretClipboard(ClipboardAccess& clipboard, Scheduler& scheduler, int clearAfterMs)
    : m_clipboard(clipboard)
    , m_scheduler(scheduler)
    , m_clearAfterMs(clearAfterMs) {
}

SecretClipboard::~SecretClipboard() {
    *m_alive = false;
    if (m_timer)
        m_scheduler.cancel(m_timer);
}

bool SecretClipboard::copy(const QString& secret) {
    // A failed copy returns before the timer is touched, so an earlier secret is still cleared on
    // time.
    if (!m_clipboard.setText(secret))
        return false;
    if (m_timer)
        m_scheduler.cancel(m_timer);
    m_timer = m_scheduler.schedule(QStringLiteral("secret-clipboard"), m_clearAfterMs,
                                   [this, alive = m_alive, secret] {
                                       // The flag is shared with the callback and outlives the
                                       // copier, so it must be read before any member.
                                       if (!*alive)
                                           return;
                                       m_timer = 0;
                                       if (m_clipboard.text() == secret)
                                           m_clipboard.clear();
                                   });
    return true;
}

} // namespace tandry
