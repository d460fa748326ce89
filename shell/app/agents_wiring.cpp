/*
 * Builds the agents client by turning the application root's long-lived objects into the callbacks
 * it takes as dependencies. The callbacks copy raw pointers, not the wiring struct, so the struct
 * may be a temporary, but the objects behind the pointers must be alive whenever a callback runs.
 * Addresses, credentials and settings are looked up at each call rather than fixed at
 * construction. The finished client is also handed to Rooms as its way to send to agents.
 */
#include "app/agents_wiring.h"

#include "connection/server_address.h"
#include "rooms/rooms_client.h"
#include "store/key_value_store.h"
#include "store/storage.h"
#include "sync/sync.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>

namespace tandry::shell {

namespace {

// The gateway addresses the user let this device's token go to, as a JSON list in the local documents.
const QString kTrustedGatewaysKey = QStringLiteral("openclaw-trusted-gateways");

} // namespace

// Only fills in options and opens nothing, so the same wiring gives the same secret location
// wherever it is called.
agents::SecretStore::Options agentSecretsOf(const AgentsWiring& wiring) {
    agents::SecretStore::Options secrets;
    secrets.service = wiring.keychainService;
    secrets.fallbackDir = wiring.dataDir;
    secrets.fileOnly = wiring.fileOnly;
    secrets.keychain = wiring.keychain;
    return secrets;
}

std::unique_ptr<agents::AgentsClient> makeAgentsClient(const AgentsWiring& wiring) {
    agents::AgentsClient::Dependencies deps;
    deps.network = wiring.network;
    deps.serverUrl = [server = wiring.server] {
        return server->getServerUrl();
    };
    deps.credentials = [sync = wiring.sync] {
        return sync->credentials();
    };
    // Dereferenced at once, unlike the pointers inside the callbacks, so `rooms` must already
    // exist here.
    deps.threads = &wiring.rooms->storage();
    deps.machines = [storage = wiring.storage] {
        const std::vector<QJsonObject> machines = storage->allMachines();
        return QList<QJsonObject>(machines.begin(), machines.end());
    };
    // With no choice stored this returns an empty string; the setter below writes the same
    // settings key.
    deps.preferredMachine = [storage = wiring.storage] {
        return storage->state()
            .localSettings.text(QStringLiteral("preferredGatewayMachineId"))
            .value_or(QString());
    };
    deps.setPreferredMachine = [storage = wiring.storage](const QString& machineId) {
        storage->applyLocalSettings(QJsonObject{{"preferredGatewayMachineId", machineId}});
    };
    deps.trustedGateways = [values = wiring.values] {
        QStringList trusted;
        const auto stored = values ? values->get(kTrustedGatewaysKey) : std::nullopt;
        // Text that is not a JSON array yields an empty one, so nothing is trusted. Non-string
        // entries are skipped: ["a", 5, "b"] gives a and b.
        for (const QJsonValue& address : QJsonDocument::fromJson(stored.value_or(QString()).toUtf8()).array())
            if (address.isString())
                trusted.append(address.toString());
        return trusted;
    };
    deps.setTrustedGateways = [values = wiring.values](const QStringList& trusted) {
        // Without a store the list is dropped, and the getter above keeps returning an empty one.
        if (values)
            values->set(
                kTrustedGatewaysKey,
                QString::fromUtf8(
                    QJsonDocument(QJsonArray::fromStringList(trusted)).toJson(QJsonDocument::Compact)));
    };
    deps.secrets = agentSecretsOf(wiring);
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
