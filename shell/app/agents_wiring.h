#pragma once

#include "agents/agents_client.h"

#include <QString>
#include <memory>

class QNetworkAccessManager;

namespace tandry {
class Keychain;
class KeyValueStore;
class RoomsClient;
class ServerAddress;
class Storage;
class Sync;
} // namespace tandry

namespace tandry::shell {

// What the agents screens are built on, taken from the application root.
struct AgentsWiring {
    QNetworkAccessManager* network = nullptr;
    ServerAddress* server = nullptr;
    Sync* sync = nullptr;
    Storage* storage = nullptr;
    RoomsClient* rooms = nullptr;
    KeyValueStore* values = nullptr; // the page's local documents: the gateway addresses the user allowed
    QString dataDir;
    QString keychainService;
    bool fileOnly = false; // secrets never in the keychain (an instance whose credentials are in a file)
    Keychain* keychain = nullptr; // default: the system keychain
};

std::unique_ptr<agents::AgentsClient> makeAgentsClient(const AgentsWiring& wiring);
// Where the agents keep this device's secrets (the gateway token).
agents::SecretStore::Options agentSecretsOf(const AgentsWiring& wiring);

} // namespace tandry::shell
