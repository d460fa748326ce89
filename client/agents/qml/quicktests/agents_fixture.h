#pragma once

#include "agents/agents_client.h"
#include "frame/changelog.h"
#include "rooms/rooms_storage.h"
#include "route_recorder.h"
#include "store/key_value_store.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

namespace tandry::testing {

// The application root as the agents screens see it (`client.agents`, `client.navigator`): a thread store of
// its own, two machines, and a server address where nobody answers (gateway addresses load as none) until a
// test has a server answer with a gateway address.
class AgentsFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* agents READ agents CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString threadId MEMBER m_threadId CONSTANT)
    Q_PROPERTY(QObject* changelog READ changelog NOTIFY changelogChanged)
public:
    AgentsFixture();
    ~AgentsFixture() override;

    QObject* agents() { return m_agents.get(); }
    QObject* navigator() { return &m_routes; }
    // The thread's messages as stored: [{id, role, content}].
    Q_INVOKABLE QVariantList storedMessages(const QString& threadId) const;
    Q_INVOKABLE int activeThreadCount() const;
    Q_INVOKABLE QString preferredMachine() const { return m_preferred; }
    // From now on the server answers every request with {"gatewayUrl": url} (the chat's send included);
    // `url` is an OpenClaw address on this computer where nothing listens. Returns it.
    Q_INVOKABLE QString serveGatewayAddress();
    // Back to a server address where nobody answers.
    Q_INVOKABLE void stopServing();
    QObject* changelog() { return m_changelog.get(); }
    // Release notes of which this device has seen version 1 of 2 (`behind`), or none unread.
    Q_INVOKABLE void setBehindOnNotes(bool behind);

signals:
    void changelogChanged();

private:
    QTemporaryDir m_dir;
    QNetworkAccessManager m_network;
    std::unique_ptr<KeyValueStore> m_store;
    std::unique_ptr<RoomsStorage> m_threads;
    std::unique_ptr<agents::AgentsClient> m_agents;
    RouteRecorder m_routes;
    std::unique_ptr<frame::Changelog> m_changelog;
    QString m_threadId;
    QString m_preferred;
    QString m_serverUrl;
    QString m_closedServerUrl;
    QTcpServer m_server;
    QByteArray m_answer;
    QStringList m_trustedGateways;
};

} // namespace tandry::testing
