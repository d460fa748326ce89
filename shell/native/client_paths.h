#pragma once

#include <QString>
#include <optional>

namespace tandry::shell {

// Which copy of the client a run is: the user's own (no name), or a named instance with credentials and
// documents of its own, so that a demo never reads or replaces the user's real account. The name comes from
// the environment variable TANDRY_INSTANCE, which the program and tandry-sign-in both read.
struct ClientInstance {
    QString name;    // empty: the user's own instance
    QString dataDir; // its local documents (server address, key-value documents, the credentials' file)
    QString keychainService; // its entry in the system keychain
};

inline constexpr const char* kInstanceVariable = "TANDRY_INSTANCE";

// The instance named by `name` (empty: the user's own); nullopt with `error` set when the name is not 1 to 32
// lower-case letters, digits, "-" or "_". The folder is not created.
std::optional<ClientInstance> clientInstanceNamed(const QString& name, QString* error = nullptr);
// The instance of this run (TANDRY_INSTANCE), its folders created private to the user. The user's own
// instance keeps its documents in the user's application-data folder for Tandry.
std::optional<ClientInstance> currentClientInstance(QString* error = nullptr);

} // namespace tandry::shell
