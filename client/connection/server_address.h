#pragma once

#include <QString>
#include <optional>

namespace tandry {

// The product's own API server, used while no custom address is stored.
inline constexpr const char* kDefaultServerUrl = "https://api.tandry.app";

struct ServerInfo {
    QString hostname;
    std::optional<int> port;
    bool isCustom = false;
};

struct ServerUrlValidation {
    bool valid = false;
    QString error;
};

// The server address setting: instance "server-config", key "custom-server-url", kept as a key-value
// document (see KeyValueDocument) in the given folder.
class ServerAddress {
public:
    explicit ServerAddress(QString storageDir, QString defaultUrl = QString::fromLatin1(kDefaultServerUrl));

    QString getServerUrl() const;
    // Text that is not empty after trimming is stored trimmed; anything else (null included) removes the
    // entry.
    void setServerUrl(const std::optional<QString>& url);
    bool isUsingCustomServer() const;
    // Whether storing `url` would make another server the one in use (blanks and the default's own address
    // counted as setServerUrl and getServerUrl count them).
    bool wouldChange(const std::optional<QString>& url) const;
    ServerInfo getServerInfo() const;
    QString defaultUrl() const { return m_defaultUrl; }

private:
    QString documentPath() const;

    QString m_storageDir;
    QString m_defaultUrl;
};

ServerUrlValidation validateServerUrl(const QString& url);

} // namespace tandry
