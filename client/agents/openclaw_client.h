#pragma once

#include "agents/openclaw_protocol.h"

#include <QCoroTask>
#include <QString>

namespace tandry::agents {

struct OpenClawLimits {
    int connectDelayMs = OpenClawProtocol::kConnectDelayMs;
    int timeoutMs = OpenClawProtocol::kTimeoutMs;
    // How long the connection may take to open; past it nothing was sent and the server is asked instead.
    int openTimeoutMs = 10000;
};

// Sends one message over its own WebSocket connection to an OpenClaw gateway and waits for the reply; the
// connection is closed and its timers stopped when the exchange ends. Never throws.
QCoro::Task<DirectOutcome> sendOpenClawMessage(QString gatewayUrl, QString message, QString token,
                                               OpenClawLimits limits = {});

} // namespace tandry::agents
