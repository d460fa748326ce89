#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

namespace tandry {

class RoomsStorage;

namespace rooms {

// Named groups of agents and named step lists, kept on this device only. Names are unique ignoring case:
// saving under an existing name replaces the members or steps and keeps the record's id, name and time.
QList<QJsonObject> loadRoomTeams(const RoomsStorage& storage);
std::optional<QJsonObject> getRoomTeam(const RoomsStorage& storage, const QString& name);
QJsonObject createRoomTeam(RoomsStorage& storage, const QString& name, const QStringList& agentIds);
bool deleteRoomTeam(RoomsStorage& storage, const QString& name);
// Renames a team in place (id, members and time kept). False when there is no team `from`, the new name is
// blank, or another team already has it.
bool renameRoomTeam(RoomsStorage& storage, const QString& from, const QString& to);

QList<QJsonObject> loadRoomWorkflows(const RoomsStorage& storage);
std::optional<QJsonObject> getRoomWorkflow(const RoomsStorage& storage, const QString& name);
QJsonObject createRoomWorkflow(RoomsStorage& storage, const QString& name, const QStringList& steps);
bool deleteRoomWorkflow(RoomsStorage& storage, const QString& name);
bool renameRoomWorkflow(RoomsStorage& storage, const QString& from, const QString& to);

} // namespace rooms
} // namespace tandry
