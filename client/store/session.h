#pragma once

#include "store/message.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace tandry {

// A session as the store keeps it: the server's record with every field it sent, the decrypted metadata and
// agent state, and the client's own fields.
struct Session {
    QJsonObject record; // id, seq, createdAt, updatedAt, active, activeAt, versions, lastMessage, shared, ...
    std::optional<QJsonObject> metadata;
    QJsonObject agentState; // empty when it did not open

    bool thinking = false;
    double thinkingAt = 0;
    std::optional<double> lastMessageAt;
    std::optional<QString> draft;
    std::optional<QString> permissionMode; // "default" when unset
    std::optional<QString> modelMode;
    std::optional<QString> effortMode;
    std::optional<double> modesAt;
    std::optional<SessionUsage> latestUsage;
    std::optional<QJsonArray> todos;

    QString id() const { return record.value(QStringLiteral("id")).toString(); }
    bool active() const { return record.value(QStringLiteral("active")).toBool(); }
    double activeAt() const { return record.value(QStringLiteral("activeAt")).toDouble(); }
    double createdAt() const { return record.value(QStringLiteral("createdAt")).toDouble(); }
    double updatedAt() const { return record.value(QStringLiteral("updatedAt")).toDouble(); }
    double agentStateVersion() const { return record.value(QStringLiteral("agentStateVersion")).toDouble(); }
    bool hasAgentStateVersion() const { return record.value(QStringLiteral("agentStateVersion")).isDouble(); }
    QString effectivePermissionMode() const { return permissionMode.value_or(QStringLiteral("default")); }
    // "online" while active, else the time it was last active.
    QJsonValue presence() const {
        return active() ? QJsonValue(QStringLiteral("online")) : QJsonValue(activeAt());
    }
    QString metadataText(const QString& key) const {
        return metadata ? metadata->value(key).toString() : QString();
    }
    bool hasPendingRequests() const {
        return !agentState.value(QStringLiteral("requests")).toObject().isEmpty();
    }
    bool operator==(const Session&) const = default;
};

} // namespace tandry
