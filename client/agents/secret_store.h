#pragma once

#include "connection/keychain.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace tandry::agents {

// Small secrets of this device (the OpenClaw gateway token): the system keychain, or where no keychain
// service runs a file of mode 0600 per secret in `fallbackDir`. Never the settings document and never the
// log.
class SecretStore {
public:
    struct Options {
        QString service = QStringLiteral("Tandry");
        QString fallbackDir;
        Keychain* keychain = nullptr; // default: the system keychain
        bool fileOnly = false;        // never the keychain (tests, an instance of its own)
    };
    explicit SecretStore(Options options);
    ~SecretStore();

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<bool> write(QString key, QString value); // an empty value removes the secret
    QCoro::Task<bool> remove(QString key);

    bool usingFallbackFile() const { return m_fileOnly; }
    QString fallbackPath(const QString& key) const;

private:
    Options m_options;
    std::unique_ptr<Keychain> m_own;
    Keychain* m_keychain;
    bool m_fileOnly = false;
};

} // namespace tandry::agents
