#include "rooms/rooms_client.h"

namespace tandry {

RoomsClient::RoomsClient(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_storage(*m_deps.store) {
    m_service = std::make_unique<rooms::RoomsService>(rooms::RoomsService::Dependencies{
        m_deps.network, m_deps.serverUrl, &m_storage, &m_scheduler, m_deps.log, Backoff(),
        QTimeZone::systemTimeZone(), m_deps.deviceId, 0});
}

RoomsClient::~RoomsClient() = default;

bool RoomsClient::start() {
    const std::optional<AuthCredentials> credentials =
        m_deps.credentials ? m_deps.credentials() : std::nullopt;
    if (!credentials)
        return false;
    const bool wasStarted = m_service->isStarted();
    m_service->start(*credentials);
    if (!wasStarted)
        emit startedChanged();
    return true;
}

void RoomsClient::send(const QString& threadId, const QString& text) {
    // Nothing reaches an agent while signed out; a send before any Rooms screen started the service starts
    // it, so that its calls carry the credentials.
    if (!(m_deps.credentials && m_deps.credentials()))
        return;
    if (!m_service->isStarted())
        start();
    m_service->dispatch().send(threadId, text);
}

} // namespace tandry
