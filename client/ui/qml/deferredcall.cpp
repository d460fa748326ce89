#include "deferredcall.h"

#include <QTimer>

namespace tandry {

void DeferredCall::schedule() {
    if (m_pending)
        return;
    m_pending = true;
    // Bound to this object: destroying it drops the call.
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        emit triggered();
    });
}

} // namespace tandry
