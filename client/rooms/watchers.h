#pragma once

#include <QJsonObject>
#include <QList>
#include <QTimeZone>

#include <optional>

namespace tandry {

class RoomsStorage;

namespace rooms {

// Watcher records in the Rooms store. A new or rescheduled watcher that is enabled gets its next run from
// now (a minute from now when its schedule has none); a disabled one never runs.
QList<QJsonObject> loadRoomWatchers(const RoomsStorage& storage);
std::optional<QJsonObject> getRoomWatcher(const RoomsStorage& storage, const QString& id);
QJsonObject createRoomWatcher(RoomsStorage& storage, const QJsonObject& fields,
                              const QTimeZone& zone = QTimeZone::systemTimeZone());
void updateRoomWatcher(RoomsStorage& storage, const QString& id, const QJsonObject& fields,
                       const QTimeZone& zone = QTimeZone::systemTimeZone());
void deleteRoomWatcher(RoomsStorage& storage, const QString& id);

} // namespace rooms
} // namespace tandry
