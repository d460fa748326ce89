#pragma once

#include <QString>

namespace tandry::agents {

// Whether a gateway address is on this computer or the user's own network (a tailnet's addresses, in the
// shared address space 100.64.0.0/10), so that a message may be sent to it directly instead of through the
// server. Only http, https, ws and wss addresses qualify, and "100." only as the start of an IPv4 address in
// that space: a host name such as "100.evil.com", or 100.1.2.3, is anybody's.
bool isLocalGatewayUrl(const QString& url);

// Whether the direct attempt is made at all: a local address and, for a client that runs from an https page,
// only an https or wss one. This program is no page, so `securePage` is false here except in tests.
bool tryGatewayDirectly(const QString& url, bool securePage = false);

// The WebSocket address an OpenClaw gateway is dialled at: trimmed, one trailing "/" removed, "https://" as
// "wss://", "http://" as "ws://", and "ws://" in front of an address without a scheme.
QString openClawSocketAddress(const QString& url);

// The gateway an address reaches, as this device remembers the addresses its user allowed the gateway token
// to go to: the OpenClaw dial address with its scheme and host in lower case and no trailing "/". Addresses
// that dial the same gateway ("http://h:1/" and "ws://h:1") give the same text.
QString gatewayIdentity(const QString& url);

// The HTTP gateway's message endpoint: the address without one trailing "/" followed by "/message".
QString gatewayMessageUrl(const QString& url);

} // namespace tandry::agents
