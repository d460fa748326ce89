/*
 * Judges and rewrites gateway addresses as plain text and parsed URLs, with no network access and
 * no shared state. The direct-attempt check rests on the local-address check, and the identity
 * text is built from the dial address, so changing either of those also changes what is built on
 * it.
 */
#include "agents/gateway_url.h"

#include <QHostAddress>
#include <QUrl>

namespace tandry::agents {

bool isLocalGatewayUrl(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != u"http" && scheme != u"https" && scheme != u"ws" && scheme != u"wss")
        return false;
    const QString host = parsed.host().toLower();
    if (host == u"localhost" || host == u"127.0.0.1" || host == u"::1")
        return true;
    if (!host.startsWith(u"100."))
        return false;
    // Only a dotted-quad IPv4 address: QHostAddress would also read "100.1" as an address.
    const QHostAddress address(host);
    if (address.protocol() != QAbstractSocket::IPv4Protocol || host.count(u'.') != 3)
        return false;
    // The shared address space tailnets use; the rest of 100.0.0.0/8 is public.
    return address.isInSubnet(QHostAddress(QStringLiteral("100.64.0.0")), 10);
}

bool tryGatewayDirectly(const QString& url, bool securePage) {
    const QString trimmed = url.trimmed();
    if (!isLocalGatewayUrl(trimmed))
        return false;
    if (!securePage)
        return true;
    return trimmed.startsWith(u"https://", Qt::CaseInsensitive) ||
           trimmed.startsWith(u"wss://", Qt::CaseInsensitive);
}

QString openClawSocketAddress(const QString& url) {
    QString address = url.trimmed();
    if (address.endsWith(u'/'))
        address.chop(1);
    if (address.startsWith(u"ws://", Qt::CaseInsensitive) ||
        address.startsWith(u"wss://", Qt::CaseInsensitive))
        return address;
    if (address.startsWith(u"https://", Qt::CaseInsensitive))
        return QStringLiteral("wss://") + address.mid(8);
    if (address.startsWith(u"http://", Qt::CaseInsensitive))
        return QStringLiteral("ws://") + address.mid(7);
    return QStringLiteral("ws://") + address;
}

QString gatewayIdentity(const QString& url) {
    const QUrl parsed(openClawSocketAddress(url), QUrl::StrictMode);
    // An address that cannot be dialled has no identity and gives an empty text.
    if (!parsed.isValid() || parsed.host().isEmpty())
        return {};
    return parsed.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments)
        .toString(QUrl::FullyEncoded);
}

QString gatewayMessageUrl(const QString& url) {
    QString address = url.trimmed();
    if (address.endsWith(u'/'))
        address.chop(1);
    return address + QStringLiteral("/message");
}

} // namespace tandry::agents
