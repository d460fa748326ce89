#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tandry {

// The composer's three modes for a new session.
struct AgentModes {
    QString permissionMode = QStringLiteral("default");
    QString modelMode = QStringLiteral("default");
    QString effortMode = QStringLiteral("default");
    bool operator==(const AgentModes&) const = default;
};

// The agents a new session can start, in the order the agent chip cycles through them.
const QStringList& newSessionAgents();

// The agent after `agent` on the chip ("claude" after the last one, or after an unknown agent).
QString nextAgent(const QString& agent);

// The agent a new-session screen opens with: the handed-over one, else the last used one when it is
// "claude", "codex" or "ccr", else "claude".
QString initialAgent(const std::optional<QString>& handedOver, const std::optional<QString>& lastUsed);

// The model mode an agent starts in.
QString defaultModelMode(const QString& agent);

// The last used modes restored for `agent`, each only where it is valid for that agent.
AgentModes restoreModes(const QString& agent, const std::optional<QString>& lastPermissionMode,
                        const std::optional<QString>& lastModelMode,
                        const std::optional<QString>& lastEffortMode);

// The modes after switching to `agent`: permission and model start over, the effort stays.
AgentModes modesForNewAgent(const QString& agent, const AgentModes& current);

} // namespace tandry
