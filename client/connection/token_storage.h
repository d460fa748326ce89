#pragma once

#include "connection/auth_credentials.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace tandry {

// Keeps the credentials in the system keychain under the entry "auth_credentials". Where no keychain service
// runs (the keychain reports OtherError or no backend), it keeps them in a file of mode 0600 in `fallbackDir`
// instead. The value is the JSON text of AuthCredentials; it is never logged.
class TokenStorage {
public:
    enum class Backend { Auto, FileOnly };

    struct Options {
        QString service = QStringLiteral("Tandry");
        QString fallbackDir;
        Backend backend = Backend::Auto;
    };

    explicit TokenStorage(Options options);

    // Null when nothing is stored; fails when the stored entry is not valid credentials JSON.
    QCoro::Task<std::optional<AuthCredentials>> getCredentials();
    QCoro::Task<bool> setCredentials(AuthCredentials credentials);
    QCoro::Task<bool> removeCredentials();

    // True once the keychain was found missing and the file serves instead.
    bool usingFallbackFile() const { return m_fileOnly; }
    QString fallbackPath() const;

private:
    struct KeychainResult;
    QCoro::Task<KeychainResult> readKeychain();
    QCoro::Task<KeychainResult> writeKeychain(QByteArray value);
    QCoro::Task<KeychainResult> deleteKeychain();
    bool fallBackIfMissing(const KeychainResult& result);

    Options m_options;
    bool m_fileOnly;
};

} // namespace tandry
