#include "siribridge/siri_bridge.h"

namespace tandry {

SiriBridge::SiriBridge(Dependencies dependencies)
    : m_deps(std::move(dependencies))
    , m_scheduler(m_deps.scheduler) {
}

SiriBridge::~SiriBridge() {
    if (m_timer)
        m_scheduler->cancel(*m_timer);
}

void SiriBridge::start(bool insideDesktopProgram) {
    if (m_started || !insideDesktopProgram)
        return;
    m_started = true;
    trigger();
}

void SiriBridge::trigger() {
    if (!m_started || m_timer)
        return;
    m_timer = m_scheduler->schedule(QStringLiteral("siri-snapshot"), throttleMs, [this] { fire(); });
}

void SiriBridge::fire() {
    // Cleared first, so that a change during the write arms the next round.
    m_timer.reset();
    const std::optional<QString> json = m_deps.build ? m_deps.build() : std::nullopt;
    if (!json || *json == m_lastWritten)
        return;
    // A failed write keeps the old text, so the next trigger tries again.
    if (!m_deps.write(*json))
        m_lastWritten = *json;
}

} // namespace tandry
