#include "agents_fixture.h"

#include "connection/tests/support/no_keychain.h"

#include <QJsonArray>
#include <QTcpServer>

namespace tandry::testing {
namespace {

NoKeychain noKeychain; // secrets go to the 0600 file in the fixture's folder

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

AgentsFixture::AgentsFixture() {
    m_store = std::make_unique<KeyValueStore>(m_dir.path(), QStringLiteral("agents-test"));
    RoomsClock clock;
    clock.now = [] {
        return QDateTime::currentMSecsSinceEpoch();
    };
    m_threads = std::make_unique<RoomsStorage>(*m_store, clock);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_threadId = QStringLiteral("chat-1");
    m_threads->appendMessagesToThread(
        m_threadId, QStringLiteral("machine-a"),
        {QJsonObject{{"id", "u-1"}, {"role", "user"}, {"content", "Why does the build fail on <b>main</b>?"}},
         QJsonObject{
             {"id", "a-2"},
             {"role", "assistant"},
             {"content", "The linker cannot find libfoo.\nAdd it to target_link_libraries and rebuild."}}},
        QStringLiteral("tui"));
    m_threads->appendMessagesToThread(QStringLiteral("chat-2"), QStringLiteral("machine-b"),
                                      {QJsonObject{{"id", "u-" + QString::number(now - 90000000)},
                                                   {"role", "user"},
                                                   {"content", "Deploy status"}}},
                                      QStringLiteral("openclaw"));

    agents::AgentsClient::Dependencies deps;
    deps.network = &m_network;
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    deps.serverUrl = [server] {
        return server;
    };
    deps.credentials = [] {
        return std::optional<AuthCredentials>(AuthCredentials{"token", "secret"});
    };
    deps.threads = m_threads.get();
    deps.machines = [] {
        return QList<QJsonObject>{
            QJsonObject{{"id", "machine-a"}, {"metadata", QJsonObject{{"displayName", "Studio Mac"}}}},
            QJsonObject{{"id", "machine-b-0123456789"}, {"metadata", QJsonObject{}}}};
    };
    deps.preferredMachine = [this] {
        return m_preferred;
    };
    deps.setPreferredMachine = [this](const QString& id) {
        m_preferred = id;
    };
    deps.secrets.fallbackDir = m_dir.path();
    deps.secrets.keychain = &noKeychain;
    deps.transport.chatTimeoutMs = 2000;
    m_agents = std::make_unique<agents::AgentsClient>(deps);
}

AgentsFixture::~AgentsFixture() = default;

QVariantList AgentsFixture::storedMessages(const QString& threadId) const {
    QVariantList out;
    if (const auto thread = m_threads->thread(threadId))
        for (const QJsonValue& message : thread->value("messages").toArray())
            out.append(message.toObject().toVariantMap());
    return out;
}

int AgentsFixture::activeThreadCount() const {
    return int(m_threads->activeThreads(false).size());
}

void AgentsFixture::setBehindOnNotes(bool behind) {
    frame::ChangelogData data;
    data.latestVersion = 2;
    data.entries = {QVariantMap{{"version", 2},
                                {"date", "2026-12-01"},
                                {"summary", "A new home."},
                                {"changes", QStringList{"Agent chat"}}}};
    m_store->set(QStringLiteral("changelog-last-viewed-version"),
                 behind ? QStringLiteral("1") : QStringLiteral("2"));
    m_changelog = std::make_unique<frame::Changelog>(m_store.get(), data);
    emit changelogChanged();
}

} // namespace tandry::testing
