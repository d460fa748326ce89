#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The "CLI Update Required" pill: shown per machine until the user dismisses that machine's version.
namespace tandry::session {

// True when the metadata names a companion version that is not supported and the user has not dismissed
// exactly that version on the session's machine.
bool shouldShowUpdatePill(const std::optional<QJsonObject>& metadata,
                          const QJsonObject& acknowledgedCliVersions);

// The acknowledged map with the session's machine set to its version; nullopt without a machine id or
// version.
std::optional<QJsonObject> acknowledgeUpdatePill(const std::optional<QJsonObject>& metadata,
                                                 const QJsonObject& acknowledgedCliVersions);

} // namespace tandry::session
