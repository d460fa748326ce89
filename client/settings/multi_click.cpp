/*
 * Counts clicks by comparing each one's time with the previous click's, on a replaceable clock.
 */
#include "settings/multi_click.h"

#include <QElapsedTimer>

namespace tandry {

MultiClick::MultiClick(QObject* parent)
    : QObject(parent) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    m_now = [clock] {
        return clock->elapsed();
    };
}

bool MultiClick::click() {
    const qint64 now = m_now();
    if (m_count > 0 && now - m_last > m_resetTimeout)
        m_count = 0;
    m_last = now;
    ++m_count;
    const bool done = m_count >= m_required;
    // Cleared before the signals go out, so their listeners read 0 after the completing click.
    if (done)
        m_count = 0;
    emit countChanged();
    if (done)
        emit triggered();
    return done;
}

} // namespace tandry
