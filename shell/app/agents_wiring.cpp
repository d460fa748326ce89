#include "app/agents_wiring.h"

#include "connection/server_address.h"
#include "rooms/rooms_client.h"
#include "store/storage.h"
#include "sync/sync.h"

#include <QDesktopServices>

namespace tandry::shell {

std::unique_ptr<agents::AgentsClient> makeAgentsClient(const AgentsWiring& wiring) {
    agents::AgentsClient::Dependencies deps;
    deps.network = wiring.network;
    deps.serverUrl = [server = wiring.server] {
        return server->getServerUrl();
    };
    deps.credentials = [sync = wiring.sync] {
        return sync->credentials();
    };
    deps.threads = &wiring.rooms->storage();
    deps.machines = [storage = wiring.storage] {
        const std::vector<QJsonObject> machines = storage->allMachines();
        return QList<QJsonObject>(machines.begin(), machines.end());
    };
    deps.preferredMachine = [storage = wiring.storage] {
        return storage->state()
            .localSettings.text(QStringLiteral("preferredGatewayMachineId"))
            .value_or(QString());
    };
    deps.setPreferredMachine = [storage = wiring.storage](const QString& machineId) {
        storage->applyLocalSettings(QJsonObject{{"preferredGatewayMachineId", machineId}});
    };
    deps.secrets.service = wiring.keychainService;
    deps.secrets.fallbackDir = wiring.dataDir;
    deps.secrets.fileOnly = wiring.fileOnly;
    deps.openUrl = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    deps.refreshProfile = [sync = wiring.sync] {
        sync->refreshProfile();
    };
    auto client = std::make_unique<agents::AgentsClient>(deps);
    // Rooms reaches its agents the way the agent chat does: a gateway on the user's network first.
    wiring.rooms->service().setAgentSend(client->roomsSender());
    return client;
}

} // namespace tandry::shell
