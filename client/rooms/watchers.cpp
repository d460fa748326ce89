/*
 * Stores watcher records as a list inside one JSON document and works out when each is next due.
 * Every change reads the whole document, alters its list and writes it back, so the other fields
 * of the document survive. `nextRunAt` is derived from `enabled` and `schedule`, at creation and
 * whenever an update names either of them.
 */
#include "rooms/watchers.h"

#include "rooms/rooms_defaults.h"
#include "rooms/rooms_ids.h"
#include "rooms/rooms_storage.h"
#include "rooms/schedule.h"

#include <QJsonArray>

namespace tandry::rooms {

namespace {

qint64 scheduledRun(const QJsonObject& watcher, qint64 now, const QTimeZone& zone) {
    if (!watcher.value("enabled").toBool())
        return kNever;
    // The fallback gives a schedule with no next run one chance: a reminder set for a second ago
    // runs a minute from now.
    return nextRunFor(watcher.value("schedule").toObject(), now, zone).value_or(now + 60000);
}

} // namespace

QList<QJsonObject> loadRoomWatchers(const RoomsStorage& storage) {
    QList<QJsonObject> out;
    for (const QJsonValue& value :
         storage.readListDocument(kWatchersKey, "watchers").value("watchers").toArray())
        if (value.isObject())
            out.append(value.toObject());
    return out;
}

std::optional<QJsonObject> getRoomWatcher(const RoomsStorage& storage, const QString& id) {
    for (const QJsonObject& watcher : loadRoomWatchers(storage))
        if (watcher.value("id").toString() == id)
            return watcher;
    return std::nullopt;
}

QJsonObject createRoomWatcher(RoomsStorage& storage, const QJsonObject& fields, const QTimeZone& zone) {
    const qint64 now = storage.clock().nowMs();
    // These are defaults, and a field of the same name passed by the caller replaces them. The
    // next run is worked out from the caller's fields, so leaving out `enabled` gives `kNever`.
    QJsonObject watcher{{"id", newWatcherId(storage.clock())},
                        {"createdAt", now},
                        {"updatedAt", now},
                        {"nextRunAt", scheduledRun(fields, now, zone)},
                        {"lastError", QJsonValue::Null}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        watcher.insert(it.key(), it.value());
    QJsonObject document = storage.readListDocument(kWatchersKey, "watchers");
    QJsonArray list = document.value("watchers").toArray();
    // `toArray()` returned a copy, so the changed list has to be inserted into the document again
    // before writing.
    list.append(watcher);
    document.insert("watchers", list);
    storage.writeJson(kWatchersKey, document);
    return watcher;
}

void updateRoomWatcher(RoomsStorage& storage, const QString& id, const QJsonObject& fields,
                       const QTimeZone& zone) {
    QJsonObject document = storage.readListDocument(kWatchersKey, "watchers");
    QJsonArray list = document.value("watchers").toArray();
    const qint64 now = storage.clock().nowMs();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject watcher = list.at(i).toObject();
        if (watcher.value("id").toString() != id)
            continue;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            watcher.insert(it.key(), it.value());
        // This comes after the merge, so it sees the new values and overrides a `nextRunAt` passed
        // alongside them. An update with only `nextRunAt` keeps the caller's value, which lets a
        // run store `kNever` for a schedule that has ended.
        if (fields.contains("schedule") || fields.contains("enabled"))
            watcher.insert("nextRunAt", scheduledRun(watcher, now, zone));
        watcher.insert("updatedAt", now);
        list.replace(i, watcher);
        document.insert("watchers", list);
        storage.writeJson(kWatchersKey, document);
        // An id that is not found falls out of the loop, and nothing is written.
        return;
    }
}

void deleteRoomWatcher(RoomsStorage& storage, const QString& id) {
    QJsonObject document = storage.readListDocument(kWatchersKey, "watchers");
    QJsonArray kept;
    for (const QJsonValue& value : document.value("watchers").toArray())
        if (value.toObject().value("id").toString() != id)
            kept.append(value);
    // The id is recorded as deleted, once only, even when no watcher in the list had it.
    QJsonArray deleted = document.value("deleted").toArray();
    if (!deleted.contains(id))
        deleted.append(id);
    document.insert("watchers", kept);
    document.insert("deleted", deleted);
    storage.writeJson(kWatchersKey, document);
}

} // namespace tandry::rooms
