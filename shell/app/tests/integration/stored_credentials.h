#pragma once
// Puts an account's credentials where the program's root finds them at start, in the 0600 file of a data
// folder (no keychain in these tests).
#include "connection/auth_credentials.h"
#include "connection/token_storage.h"

#include <QCoroTask>
#include <QString>

namespace tandry::testing {

inline QCoro::Task<> storeCredentials(QString dataDir, AuthCredentials credentials) {
    TokenStorage::Options options;
    options.fallbackDir = dataDir;
    options.backend = TokenStorage::Backend::FileOnly;
    TokenStorage storage(options);
    co_await storage.setCredentials(credentials);
}

} // namespace tandry::testing
