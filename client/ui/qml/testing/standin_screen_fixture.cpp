#include "standin_screen_fixture.h"

namespace tandry::testing {

StandInScreenFixture::StandInScreenFixture() {
    if (m_standIn.available())
        m_client = std::make_unique<SyncHarness>(m_standIn, m_standIn.createAccount());
}

StandInScreenFixture::~StandInScreenFixture() = default;

QObject* StandInScreenFixture::sync() const {
    return m_client ? m_client->sync.get() : nullptr;
}

} // namespace tandry::testing
