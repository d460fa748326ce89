/*
 * Builds normalized user, agent and event records, and the items that go inside agent records,
 * from a few plain arguments. An item builder's result goes into the vector handed to agentRecord
 * or sidechainRecord, which moves it into the message content. Fields without a parameter keep the
 * defaults of NormalizedMessage.
 */
#include "support/records.h"

namespace tandry::testing {

NormalizedMessage userRecord(const QString& id, double at, const QString& text,
                             const std::optional<QString>& localId, const std::optional<QJsonObject>& meta) {
    NormalizedMessage m;
    m.id = id;
    m.localId = localId;
    m.createdAt = at;
    m.meta = meta;
    m.content = UserContent{text, std::nullopt, std::nullopt};
    return m;
}

NormalizedMessage agentRecord(const QString& id, double at, std::vector<NormalizedAgentItem> items,
                              const std::optional<QJsonObject>& usage) {
    NormalizedMessage m;
    m.id = id;
    m.createdAt = at;
    m.content = AgentContent{std::move(items), usage};
    return m;
}

// Goes through agentRecord without a usage argument, so a sidechain record has no usage; the flag
// is the one other difference.
NormalizedMessage sidechainRecord(const QString& id, double at, std::vector<NormalizedAgentItem> items) {
    NormalizedMessage m = agentRecord(id, at, std::move(items));
    m.isSidechain = true;
    return m;
}

NormalizedMessage eventRecord(const QString& id, double at, const QString& type, const QString& message) {
    NormalizedMessage m;
    m.id = id;
    m.createdAt = at;
    CompanionEvent event;
    event.type = type;
    event.message = message;
    // The mode is filled for "switch" alone: type "switch" with message "remote" gives message and
    // mode "remote", while another type leaves mode a null string.
    event.mode = type == "switch" ? message : QString();
    m.content = event;
    return m;
}

NormalizedAgentItem text(const QString& text, const QString& uuid, const std::optional<QString>& parent) {
    return NormalizedText{text, uuid, parent};
}

NormalizedAgentItem call(const QString& id, const QString& name, const QJsonValue& input,
                         const std::optional<QString>& description, const QString& uuid,
                         const std::optional<QString>& parent) {
    return NormalizedToolCall{id, name, input, description, uuid, parent};
}

NormalizedAgentItem result(const QString& toolUseId, const QJsonValue& content, bool isError,
                           const std::optional<ToolResultPermissions>& permissions, const QString& uuid,
                           const std::optional<QString>& parent) {
    // The permissions come last in the struct but fourth in the parameter list, so the order here
    // must follow the struct.
    return NormalizedToolResult{toolUseId, content, isError, uuid, parent, permissions};
}

NormalizedAgentItem sidechainPrompt(const QString& prompt, const QString& uuid) {
    // Both fields are strings, so swapping uuid and prompt would still compile.
    return NormalizedSidechain{uuid, prompt};
}

} // namespace tandry::testing
