/*
 * Registers three C++ models as QML types under their own names. Each wrapper struct holds no data
 * and only points the QML type system at its model, whose own header then needs no registration
 * macros.
 */
#pragma once

#include "agents/agent_chat_model.h"
#include "agents/agents_list_model.h"
#include "agents/gateway_config_model.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry::agents {

struct AgentsListModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::agents::AgentsListModel)
    QML_NAMED_ELEMENT(AgentsListModel)
};

struct AgentChatModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::agents::AgentChatModel)
    QML_NAMED_ELEMENT(AgentChatModel)
};

struct GatewayConfigModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::agents::GatewayConfigModel)
    QML_NAMED_ELEMENT(GatewayConfigModel)
};

} // namespace tandry::agents
