#pragma once

#include <QString>

namespace tandry::agents {

// Whether a gateway address is on this computer or the user's own network (a tailnet's 100.x addresses), so
// that a message may be sent to it directly instead of through the server. Only http, https, ws and wss
// addresses qualify, and "100." only as the start of an IPv4 address: a host name such as "100.evil.com" is
// anybody's.
bool isLocalGatewayUrl(const QString& url);

// Whether the direct attempt is made at all: a local address and, for a client that runs from an https page,
// only an https or wss one. This program is no page, so `securePage` is false here except in tests.
bool tryGatewayDirectly(const QString& url, bool securePage = false);

// The WebSocket address an OpenClaw gateway is dialled at: trimmed, one trailing "/" removed, "https://" as
// "wss://", "http://" as "ws://", and "ws://" in front of an address without a scheme.
QString openClawSocketAddress(const QString& url);

// The HTTP gateway's message endpoint: the address without one trailing "/" followed by "/message".
QString gatewayMessageUrl(const QString& url);

} // namespace tandry::agents
