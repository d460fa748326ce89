/*
 * Turns the store's sessions and machines, with the sign-in token and the keys, into the text of
 * the Siri snapshot. Control enters at buildSiriState, which lets siriSessionOrder pick and rank
 * the sessions and has siriSessionEntry flatten each of them with its data key. The result is a
 * plain value with no pointers back into the store, so toJson can write it out later. Session ids
 * and machine ids are sorted on the way because a QHash iterates in no fixed order; hash order
 * alone therefore never changes the text.
 */
#include "siribridge/siri_snapshot.h"

#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "siribridge/ordered_json.h"
#include "store/storage.h"
#include "sync/outgoing_message.h"

#include <algorithm>
#include <cmath>

namespace tandry {

namespace {

// Used both for ranking and for the written lastActivityAt, so the order in the file agrees with
// the times in it.
double lastActivity(const Session& session) {
    return session.lastMessageAt.value_or(session.updatedAt());
}

// The metadata's name of a machine record: its display name, else its host.
QString machineName(const QJsonObject& machine) {
    // toObject and toString turn a missing or wrongly typed value into an empty one. A record
    // whose metadata is null thus ends as an empty name, which buildSiriState leaves out.
    const QJsonObject metadata = machine.value(QStringLiteral("metadata")).toObject();
    const QString displayName = metadata.value(QStringLiteral("displayName")).toString();
    return displayName.isEmpty() ? metadata.value(QStringLiteral("host")).toString() : displayName;
}

// Makes a stored empty string count as unset, so the callers have one kind of absence to handle.
std::optional<QString> nonEmpty(const std::optional<QString>& value) {
    return value && !value->isEmpty() ? value : std::nullopt;
}

// Writes the same thirteen keys whatever the entry holds. Each key call must be followed by
// exactly one value.
void writeSession(OrderedJsonWriter& json, const SiriSessionEntry& entry) {
    json.beginObject();
    json.key(QStringLiteral("id"));
    json.string(entry.id);
    json.key(QStringLiteral("name"));
    json.string(entry.name);
    json.key(QStringLiteral("folder"));
    json.string(entry.folder);
    json.key(QStringLiteral("machine"));
    json.string(entry.machine);
    json.key(QStringLiteral("active"));
    json.boolean(entry.active);
    json.key(QStringLiteral("thinking"));
    json.boolean(entry.thinking);
    json.key(QStringLiteral("lastActivityAt"));
    json.integer(entry.lastActivityAt);
    json.key(QStringLiteral("flavor"));
    json.string(entry.flavor);
    json.key(QStringLiteral("permissionMode"));
    json.string(entry.permissionMode);
    json.key(QStringLiteral("model"));
    json.string(entry.model);
    json.key(QStringLiteral("fallbackModel"));
    json.string(entry.fallbackModel);
    json.key(QStringLiteral("effort"));
    json.string(entry.effort);
    json.key(QStringLiteral("key"));
    json.string(entry.key);
    json.endObject();
}

} // namespace

QString SiriState::toJson() const {
    OrderedJsonWriter json;
    json.beginObject();
    json.key(QStringLiteral("v"));
    json.integer(v);
    json.key(QStringLiteral("serverUrl"));
    json.string(serverUrl);
    json.key(QStringLiteral("token"));
    json.string(token);
    json.key(QStringLiteral("systemPrompt"));
    json.string(systemPrompt);
    json.key(QStringLiteral("sessions"));
    json.beginArray();
    for (const SiriSessionEntry& entry : sessions)
        writeSession(json, entry);
    json.endArray();
    json.key(QStringLiteral("contentKey"));
    json.string(contentKey);
    // Written as an object keyed by id. The entries come from a list, not a hash, so they keep the
    // order in which they were sorted.
    json.key(QStringLiteral("machines"));
    json.beginObject();
    for (const auto& [id, name] : machines) {
        json.key(id);
        json.string(name);
    }
    json.endObject();
    json.key(QStringLiteral("defaults"));
    json.beginObject();
    json.key(QStringLiteral("permissionMode"));
    json.string(defaults.permissionMode);
    json.key(QStringLiteral("model"));
    json.string(defaults.model);
    json.key(QStringLiteral("fallbackModel"));
    json.string(defaults.fallbackModel);
    json.endObject();
    json.endObject();
    return json.text();
}

SiriSessionEntry siriSessionEntry(const Session& session, const QHash<QString, QJsonObject>& machines,
                                  const std::optional<SecureBytes>& dataKey) {
    SiriSessionEntry entry;
    entry.id = session.id();

    const QString path = session.metadataText(QStringLiteral("path"));
    // Empty parts are skipped, so "/home/u/app/" gives home, u, app and the folder "app". "/"
    // leaves no segments and the folder stays "/"; an empty path gives an empty folder.
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    entry.folder = segments.isEmpty() ? path : segments.last();

    // The summary, else the folder's last segment; a path such as "/" with no summary falls back to the
    // folder itself, so the extension always finds a string here.
    const QJsonValue summary =
        session.metadata ? session.metadata->value(QStringLiteral("summary")) : QJsonValue();
    const QJsonValue summaryText = summary.toObject().value(QStringLiteral("text"));
    entry.name = summaryText.isString() ? summaryText.toString() : entry.folder;

    const QString machineId = session.metadataText(QStringLiteral("machineId"));
    const auto machine = machines.constFind(machineId);
    // Only the display name is taken from the machine record. Without one, the host comes from the
    // session's own metadata and not from the record, which differs from machineName above.
    const QString displayName = machine != machines.constEnd() ? machine->value(QStringLiteral("metadata"))
                                                                     .toObject()
                                                                     .value(QStringLiteral("displayName"))
                                                                     .toString()
                                                               : QString();
    entry.machine = displayName.isEmpty() ? session.metadataText(QStringLiteral("host")) : displayName;

    entry.active = session.active();
    entry.thinking = session.thinking;
    // Activity times are doubles, while the file carries whole milliseconds; rounding takes the
    // nearest one, so 1699.6 becomes 1700.
    entry.lastActivityAt = qint64(std::llround(lastActivity(session)));

    const QJsonValue flavor =
        session.metadata ? session.metadata->value(QStringLiteral("flavor")) : QJsonValue();
    if (flavor.isString())
        entry.flavor = flavor.toString();

    entry.permissionMode = nonEmpty(session.permissionMode).value_or(QStringLiteral("default"));
    // The mode is resolved here, so the file names the model itself. An unset or empty mode
    // resolves like "default"; a mode that yields no model leaves the field absent.
    const ModelChoice models =
        resolveModelForMode(nonEmpty(session.modelMode).value_or(QStringLiteral("default")));
    entry.model = models.model;
    entry.fallbackModel = models.fallbackModel;
    // Unset, empty and "default" all leave the effort absent, so the reader sees null for the
    // three of them.
    if (const auto effort = nonEmpty(session.effortMode); effort && *effort != u"default")
        entry.effort = effort;
    if (dataKey)
        entry.key = encodeBase64(dataKey->view());
    return entry;
}

// The returned pointers point into the given hash and hold only while it is alive and unchanged.
QList<const Session*> siriSessionOrder(const QHash<QString, Session>& sessions) {
    QList<const Session*> order;
    for (const Session& session : sessions) {
        if (session.metadata)
            order.append(&session);
    }
    // The store keeps no order of its own: the ids give the one that ties fall back to.
    std::sort(order.begin(), order.end(),
              [](const Session* a, const Session* b) { return a->id() < b->id(); });
    // Has to be stable and has to run after the id sort: two inactive sessions with the same time
    // compare as equal here and keep the order they already have.
    std::stable_sort(order.begin(), order.end(), [](const Session* a, const Session* b) {
        if (a->active() != b->active())
            return a->active();
        return lastActivity(*a) > lastActivity(*b);
    });
    // Cut only after ranking, so the lowest ranked are dropped. With 45 active sessions, no
    // inactive one is left.
    if (order.size() > SiriState::maxSessions)
        order.resize(SiriState::maxSessions);
    return order;
}

std::optional<SiriState> buildSiriState(const SiriSources& sources) {
    // The dereferences below rely on this check. One absent source means no snapshot at all, not a
    // partial one.
    if (!sources.token || !sources.encryption || !sources.state)
        return std::nullopt;
    const StoreState& state = *sources.state;

    SiriState snapshot;
    snapshot.serverUrl = sources.serverUrl;
    snapshot.token = *sources.token;
    snapshot.systemPrompt = systemPrompt();
    for (const Session* session : siriSessionOrder(state.sessions)) {
        snapshot.sessions.append(
            siriSessionEntry(*session, state.machines, sources.encryption->getSessionDataKey(session->id())));
    }
    snapshot.contentKey = encodeBase64(sources.encryption->getContentSecretKey().view());

    QStringList machineIds = state.machines.keys();
    machineIds.sort();
    for (const QString& id : machineIds) {
        const QString name = machineName(state.machines.value(id));
        // A machine with neither display name nor host gets no entry.
        if (!name.isEmpty())
            snapshot.machines.append({id, name});
    }

    // Only the models are filled in; the permission mode keeps the "default" that SiriDefaults
    // starts with.
    const ModelChoice defaults = resolveModelForMode(QStringLiteral("default"));
    snapshot.defaults.model = defaults.model;
    snapshot.defaults.fallbackModel = defaults.fallbackModel;
    return snapshot;
}

} // namespace tandry
