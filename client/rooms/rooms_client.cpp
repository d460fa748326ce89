#include "rooms/rooms_client.h"

namespace tandry {

RoomsClient::RoomsClient(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_storage(*m_deps.store) {
    m_service = std::make_unique<rooms::RoomsService>(rooms::RoomsService::Dependencies{
        m_deps.network, m_deps.serverUrl, &m_storage, &m_scheduler, m_deps.log, Backoff(),
        QTimeZone::systemTimeZone(), m_deps.deviceId, 0});
    // The count depends on the channels, the agents, their threads and the read state, whoever writes them
    // (the screens, the agents' replies, sync from the account's other devices).
    m_storageListener = m_storage.subscribe({}, [this](const QString& key) {
        if (m_totalUnread < 0)
            return;
        if (key != rooms::kThreadsKey && key != rooms::kReadStateKey && key != rooms::kChannelsKey
            && key != rooms::kAgentsKey)
            return;
        const int total = m_storage.totalUnread();
        if (total == m_totalUnread)
            return;
        m_totalUnread = total;
        emit totalUnreadChanged();
    });
    m_activityListener = m_storage.subscribeActivity([this](const QSet<QString>& busy) {
        if (busy.isEmpty() != m_anyThinking)
            return;
        m_anyThinking = !busy.isEmpty();
        emit anyThinkingChanged();
    });
}

RoomsClient::~RoomsClient() {
    m_storage.unsubscribe(m_storageListener);
    m_storage.unsubscribeActivity(m_activityListener);
}

int RoomsClient::totalUnread() const {
    if (m_totalUnread < 0)
        m_totalUnread = m_storage.totalUnread();
    return m_totalUnread;
}

void RoomsClient::stop() {
    const bool was = started();
    m_service->stop();
    if (was != started())
        emit startedChanged();
}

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
