/*
 * Keeps the server address setting in one JSON document and derives the answers about it from
 * there. The class caches nothing: getServerUrl reads the document again on each call, and the
 * other queries go through it, so a value written by setServerUrl shows at the next question.
 * validateServerUrl stands apart: setServerUrl does not call it and stores text that is no URL
 * too, which getServerInfo then has to cope with.
 */
#include "connection/server_address.h"

#include "keyvalue/key_value_document.h"

#include <QJsonObject>
#include <QUrl>

namespace tandry {
namespace {
const QString kKey = QStringLiteral("custom-server-url");
}

ServerAddress::ServerAddress(QString storageDir, QString defaultUrl)
    : m_storageDir(std::move(storageDir))
    , m_defaultUrl(std::move(defaultUrl)) {
}

QString ServerAddress::documentPath() const {
    return m_storageDir + QStringLiteral("/server-config.json");
}

QString ServerAddress::getServerUrl() const {
    const QJsonObject document = KeyValueDocument(documentPath()).read();
    const QJsonValue stored = document.value(kKey);
    // A missing key gives an undefined value, so it falls back to the default just as a stored
    // number or object does.
    return stored.isString() ? stored.toString() : m_defaultUrl;
}

void ServerAddress::setServerUrl(const std::optional<QString>& url) {
    const KeyValueDocument file(documentPath());
    // The whole document is read and written back, so that other keys in it survive the change.
    QJsonObject document = file.read();
    const QString trimmed = url ? url->trimmed() : QString();
    if (trimmed.isEmpty())
        document.remove(kKey);
    else
        document.insert(kKey, trimmed);
    file.write(document);
}

bool ServerAddress::wouldChange(const std::optional<QString>& url) const {
    const QString trimmed = url ? url->trimmed() : QString();
    // Empty input would remove the entry, which puts the default in use; that is why it is
    // compared as the default. With nothing stored, both null and the default's own address give
    // false.
    return (trimmed.isEmpty() ? m_defaultUrl : trimmed) != getServerUrl();
}

bool ServerAddress::isUsingCustomServer() const {
    // The comparison is by text: storing the default's exact address does not count as custom, but
    // the same address with a slash added does.
    return getServerUrl() != m_defaultUrl;
}

ServerInfo ServerAddress::getServerInfo() const {
    const QString current = getServerUrl();
    ServerInfo info;
    info.isCustom = current != m_defaultUrl;
    const QUrl url(current, QUrl::StrictMode);
    // Text such as "myhost" has no scheme or host to take apart, so it is shown whole, without a
    // port.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        info.hostname = current;
        return info;
    }
    info.hostname = url.host();
    const int defaultPort = url.scheme() == QLatin1String("https")  ? 443
                            : url.scheme() == QLatin1String("http") ? 80
                                                                    : -1;
    if (url.port() != -1 && url.port() != defaultPort)
        info.port = url.port();
    return info;
}

ServerUrlValidation validateServerUrl(const QString& text) {
    // Blanks around the address are dropped, as setServerUrl drops them when it stores it.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {false, QStringLiteral("Server URL cannot be empty")};
    const QUrl url(trimmed, QUrl::StrictMode);
    // An address typed without its scheme, such as "example.com", parses as a relative path and is
    // refused here.
    if (!url.isValid() || url.isRelative())
        return {false, QStringLiteral("Invalid URL format")};
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {false, QStringLiteral("Server URL must use HTTP or HTTPS protocol")};
    // "http://" alone parses, but names no server to reach.
    if (url.host().isEmpty())
        return {false, QStringLiteral("Invalid URL format")};
    return {true, {}};
}

} // namespace tandry
