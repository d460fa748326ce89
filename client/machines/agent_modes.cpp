/*
 * Decides which agent a new session opens with and which permission, model and effort modes it
 * gets. One static table per agent lists the stored values that may be brought back and the model
 * mode to fall back on. Effort has a single list shared by the agents, so it is checked without a
 * table. An agent name that has no table is no error: its permission and model modes simply become
 * "default".
 */
#include "machines/agent_modes.h"

namespace tandry {

namespace {

struct AgentTable {
    QString agent;
    QStringList permissionModes; // restorable
    QStringList modelModes;      // restorable
    QString defaultModelMode;
};

// Built on first use and never changed afterwards, so the pointers tableOf hands out stay valid.
// An empty list, as for "pi", means no stored value is restorable for that agent.
const QList<AgentTable>& agentTables() {
    static const QList<AgentTable> tables{
        {QStringLiteral("claude"),
         {QStringLiteral("default"), QStringLiteral("acceptEdits"), QStringLiteral("plan"),
          QStringLiteral("bypassPermissions")},
         {QStringLiteral("default"), QStringLiteral("adaptiveUsage"), QStringLiteral("sonnet"),
          QStringLiteral("opus"), QStringLiteral("fable")},
         QStringLiteral("default")},
        {QStringLiteral("codex"),
         {QStringLiteral("default"), QStringLiteral("read-only"), QStringLiteral("safe-yolo"),
          QStringLiteral("yolo")},
         {QStringLiteral("gpt-5-codex-high"), QStringLiteral("gpt-5-codex-medium"),
          QStringLiteral("gpt-5-codex-low"), QStringLiteral("default"), QStringLiteral("gpt-5-minimal"),
          QStringLiteral("gpt-5-low"), QStringLiteral("gpt-5-medium"), QStringLiteral("gpt-5-high")},
         QStringLiteral("gpt-5-codex-high")},
        {QStringLiteral("ccr"),
         {},
         {QStringLiteral("glm-4.6"), QStringLiteral("glm-4.5-air")},
         QStringLiteral("glm-4.6")},
        {QStringLiteral("pi"), {}, {}, QStringLiteral("default")},
    };
    return tables;
}

const AgentTable* tableOf(const QString& agent) {
    for (const AgentTable& table : agentTables()) {
        if (table.agent == agent)
            return &table;
    }
    return nullptr;
}

const QStringList& effortModes() {
    static const QStringList modes{QStringLiteral("default"), QStringLiteral("low"),
                                   QStringLiteral("medium"),  QStringLiteral("high"),
                                   QStringLiteral("xhigh"),   QStringLiteral("max")};
    return modes;
}

// The match is exact and case-sensitive; a missing value is never a match, so callers may
// dereference the optional after a true result.
bool isOneOf(const std::optional<QString>& value, const QStringList& allowed) {
    return value && allowed.contains(*value);
}

} // namespace

const QStringList& newSessionAgents() {
    static const QStringList agents{QStringLiteral("claude"), QStringLiteral("codex"), QStringLiteral("ccr"),
                                    QStringLiteral("pi")};
    return agents;
}

QString nextAgent(const QString& agent) {
    const QStringList& agents = newSessionAgents();
    const qsizetype index = agents.indexOf(agent);
    // The modulo wraps the last agent round: "pi" has index 3 of 4, and (3 + 1) % 4 is 0,
    // "claude".
    return index < 0 ? agents.first() : agents.at((index + 1) % agents.size());
}

// A handed-over agent is taken as it is, without a check against any list. A last used "pi" is not
// restorable and opens with "claude".
QString initialAgent(const std::optional<QString>& handedOver, const std::optional<QString>& lastUsed) {
    if (handedOver && !handedOver->isEmpty())
        return *handedOver;
    static const QStringList restorable{QStringLiteral("claude"), QStringLiteral("codex"),
                                        QStringLiteral("ccr")};
    return isOneOf(lastUsed, restorable) ? *lastUsed : QStringLiteral("claude");
}

QString defaultModelMode(const QString& agent) {
    const AgentTable* table = tableOf(agent);
    return table ? table->defaultModelMode : QStringLiteral("default");
}

// For "codex" with last modes "plan", "opus" and "high", the first two are not in its table, so
// the result is "default", "gpt-5-codex-high" and "high".
AgentModes restoreModes(const QString& agent, const std::optional<QString>& lastPermissionMode,
                        const std::optional<QString>& lastModelMode,
                        const std::optional<QString>& lastEffortMode) {
    const AgentTable* table = tableOf(agent);
    AgentModes modes;
    if (table && isOneOf(lastPermissionMode, table->permissionModes))
        modes.permissionMode = *lastPermissionMode;
    modes.modelMode =
        table && isOneOf(lastModelMode, table->modelModes) ? *lastModelMode : defaultModelMode(agent);
    if (isOneOf(lastEffortMode, effortModes()))
        modes.effortMode = *lastEffortMode;
    return modes;
}

AgentModes modesForNewAgent(const QString& agent, const AgentModes& current) {
    return AgentModes{QStringLiteral("default"), defaultModelMode(agent), current.effortMode};
}

} // namespace tandry
