/*
 * Decides from a session's metadata whether the pill shows and builds the map that silences it;
 * nothing is stored here, so the caller has to keep the returned map and pass it in next time.
 */
#include "session/update_pill.h"

#include "store/session_helpers.h"

namespace tandry::session {

namespace {
// Missing metadata, a missing key and a value that is not text all come out as an empty string.
QString field(const std::optional<QJsonObject>& metadata, const char* key) {
    return metadata ? metadata->value(QLatin1String(key)).toString() : QString();
}
} // namespace

bool shouldShowUpdatePill(const std::optional<QJsonObject>& metadata,
                          const QJsonObject& acknowledgedCliVersions) {
    const QString version = field(metadata, "version");
    if (version.isEmpty() || isVersionSupported(version))
        return false;
    const QString machineId = field(metadata, "machineId");
    const QJsonValue acknowledged = acknowledgedCliVersions.value(machineId);
    // An entry that is not text counts as no acknowledgement.
    return machineId.isEmpty() || !acknowledged.isString() || acknowledged.toString() != version;
}

std::optional<QJsonObject> acknowledgeUpdatePill(const std::optional<QJsonObject>& metadata,
                                                 const QJsonObject& acknowledgedCliVersions) {
    const QString version = field(metadata, "version");
    const QString machineId = field(metadata, "machineId");
    if (version.isEmpty() || machineId.isEmpty())
        return std::nullopt;
    // Changes a copy, so the entries of other machines are kept.
    QJsonObject next = acknowledgedCliVersions;
    next.insert(machineId, version);
    return next;
}

} // namespace tandry::session
