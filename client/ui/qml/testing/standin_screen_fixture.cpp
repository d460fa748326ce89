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

QJsonArray StandInScreenFixture::companionSessions() {
    if (!m_client)
        return {};
    return m_client->control("GET", "/state")
        .toObject()
        .value("companion")
        .toObject()
        .value("sessions")
        .toArray();
}

QJsonObject StandInScreenFixture::companionSession(const QString& id) {
    for (const QJsonValue& session : companionSessions()) {
        if (session.toObject().value("id").toString() == id)
            return session.toObject();
    }
    return {};
}

} // namespace tandry::testing
