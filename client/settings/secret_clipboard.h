#pragma once

#include "connection/scheduler.h"

#include <QString>
#include <memory>

namespace tandry {

// The system clipboard as the secret copier needs it (the screens give the real one).
class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    virtual QString text() const = 0;
    virtual bool setText(const QString& text) = 0; // false when the copy failed
    virtual void clear() = 0;
};

// Copies a secret (the account key, the API token) and takes it off the clipboard after `clearAfterMs`,
// unless something else was copied meanwhile: what the user copied later is never touched.
class SecretClipboard {
public:
    static constexpr int kClearAfterMs = 60000;

    SecretClipboard(ClipboardAccess& clipboard, Scheduler& scheduler, int clearAfterMs = kClearAfterMs);
    ~SecretClipboard();

    bool copy(const QString& secret);
    // Text that is no secret (an id): stays on the clipboard.
    bool copyPlain(const QString& text) { return m_clipboard.setText(text); }

private:
    ClipboardAccess& m_clipboard;
    Scheduler& m_scheduler;
    int m_clearAfterMs;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Scheduler::Handle m_timer = 0;
};

} // namespace tandry
