#include "rooms/rooms_client.h"

#include "rooms/commands.h"

namespace tandry {

RoomsClient::RoomsClient(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_storage(*m_deps.store)
    , m_service(std::make_unique<rooms::RoomsService>(rooms::RoomsService::Dependencies{
          m_deps.network, m_deps.serverUrl, &m_storage, &m_scheduler, m_deps.log, Backoff(),
          QTimeZone::systemTimeZone(), m_deps.deviceId, 0}))
    , m_watch(m_storage, [this]() -> rooms::ActivityPoller& { return m_service->activity(); })
    , m_reminders(m_scheduler, [this](const QString& title, const QString& body, const QJsonObject& data) {
        emit notificationRequested(title, body, data);
    }) {
    m_service->setSyncProblemsChanged([this] { emit syncProblemChanged(); });
    // The count depends on the channels, the agents, their threads and the read state, whoever writes them
    // (the screens, the agents' replies, sync from the account's other devices).
    m_storageListener = m_storage.subscribe({}, [this](const QString& key) {
        if (m_totalUnread < 0)
            return;
        if (key != rooms::kThreadsKey && key != rooms::kReadStateKey && key != rooms::kChannelsKey &&
            key != rooms::kAgentsKey)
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
    m_watch.setSignedIn(false);
    m_service->setSyncProblemsChanged({});
}

void RoomsClient::setActive(bool active) {
    m_service->setActive(active);
    m_watch.setAppActive(active);
}

QString RoomsClient::syncProblem() const {
    return m_service->sync().problems().join(u'\n');
}

void RoomsClient::stop() {
    const bool wasStarted = m_service->isStarted();
    m_watch.setSignedIn(false);
    m_reminders.cancelAll();
    if (!wasStarted)
        return;
    const bool hadProblem = !syncProblem().isEmpty();
    m_service->stop(); // the dispatch ends with it, and with it every agent's busy mark
    if (hadProblem)
        emit syncProblemChanged();
    emit startedChanged();
}

void RoomsClient::setOpenThread(const QString& threadId) {
    m_watch.setOpenThread(threadId);
}

void RoomsClient::setThreadFocused(bool focused) {
    m_watch.setFocused(focused);
}

bool RoomsClient::runCommand(const QString& threadId, const QString& text, bool hasAttachments) {
    rooms::CommandContext context{
        m_storage, threadId, [this, threadId](const QString& message) { send(threadId, message); },
        [this](const QString& title, const QString& body, qint64 delayMs, const QJsonObject& data) {
            m_reminders.schedule(title, body, delayMs, data);
        }};
    return rooms::runCommand(context, text, hasAttachments);
}

int RoomsClient::totalUnread() const {
    if (m_totalUnread < 0)
        m_totalUnread = m_storage.totalUnread();
    return m_totalUnread;
}

bool RoomsClient::start() {
    const std::optional<AuthCredentials> credentials =
        m_deps.credentials ? m_deps.credentials() : std::nullopt;
    if (!credentials)
        return false;
    const bool wasStarted = m_service->isStarted();
    m_service->start(*credentials);
    m_watch.setSignedIn(true);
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
