/*
 * Declares free functions that turn short argument lists into normalized messages and agent items.
 * Items are made first and collected in a vector, which an agent or sidechain record then takes by
 * value. Trailing arguments have defaults, so a test spells out just the fields it cares about.
 */
#pragma once

#include "encryption/normalized_message.h"

#include <QJsonObject>

#include <vector>

// Small builders for normalized records, so that test tables read like the conversations they stand for.
namespace tandry::testing {

NormalizedMessage userRecord(const QString& id, double at, const QString& text,
                             const std::optional<QString>& localId = std::nullopt,
                             const std::optional<QJsonObject>& meta = std::nullopt);
NormalizedMessage agentRecord(const QString& id, double at, std::vector<NormalizedAgentItem> items,
                              const std::optional<QJsonObject>& usage = std::nullopt);
NormalizedMessage sidechainRecord(const QString& id, double at, std::vector<NormalizedAgentItem> items);
NormalizedMessage eventRecord(const QString& id, double at, const QString& type, const QString& message = {});

// Items built without a uuid all share "u" and have no parent. Pass distinct uuids where a test
// links items by parent or tells them apart.
NormalizedAgentItem text(const QString& text, const QString& uuid = "u",
                         const std::optional<QString>& parent = {});
NormalizedAgentItem call(const QString& id, const QString& name, const QJsonValue& input = QJsonObject{},
                         const std::optional<QString>& description = {}, const QString& uuid = "u",
                         const std::optional<QString>& parent = {});
// To set a uuid or parent here, the error flag and permissions must be given first.
NormalizedAgentItem result(const QString& toolUseId, const QJsonValue& content, bool isError = false,
                           const std::optional<ToolResultPermissions>& permissions = {},
                           const QString& uuid = "u", const std::optional<QString>& parent = {});
NormalizedAgentItem sidechainPrompt(const QString& prompt, const QString& uuid);

} // namespace tandry::testing
