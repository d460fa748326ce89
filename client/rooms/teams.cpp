/*
 * Keeps teams and workflows as two lists of JSON records that share one set of helpers, told apart
 * by a Collection. The public functions tidy the typed name and hand over to those helpers.
 * Nothing is cached: each operation loads the list from storage, and a change writes the whole
 * list back. Records are looked up by name, trimmed and ignoring case, not by id.
 */
#include "rooms/teams.h"

#include "rooms/rooms_ids.h"
#include "rooms/rooms_storage.h"

#include <QJsonArray>

namespace tandry::rooms {

namespace {

struct Collection {
    QString key;
    QString array;
};
const Collection kTeams{kTeamsKey, "teams"};
const Collection kWorkflows{kWorkflowsKey, "workflows"};

// Entries that are not objects are left out, and since the writers store what they loaded here,
// the next change also removes them from the document.
QList<QJsonObject> load(const RoomsStorage& storage, const Collection& c) {
    QList<QJsonObject> out;
    for (const QJsonValue& value : storage.readListDocument(c.key, c.array).value(c.array).toArray())
        if (value.isObject())
            out.append(value.toObject());
    return out;
}

bool sameName(const QJsonObject& record, const QString& name) {
    return record.value("name").toString().trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

std::optional<QJsonObject> find(const RoomsStorage& storage, const Collection& c, const QString& name) {
    for (const QJsonObject& record : load(storage, c))
        if (sameName(record, name))
            return record;
    return std::nullopt;
}

// Replaces `field` of the record named `name`, or adds `fresh`.
QJsonObject save(RoomsStorage& storage, const Collection& c, const QString& name, const QString& field,
                 const QJsonArray& value, const QJsonObject& fresh) {
    QList<QJsonObject> records = load(storage, c);
    // The caller gets the record as stored: `fresh` when it was added, otherwise the existing one
    // with its own id and only `field` changed.
    QJsonObject saved = fresh;
    bool replaced = false;
    for (QJsonObject& record : records) {
        if (!replaced && sameName(record, name)) {
            record.insert(field, value);
            saved = record;
            replaced = true;
        }
    }
    if (!replaced)
        records.append(fresh);
    QJsonArray list;
    for (const QJsonObject& record : records)
        list.append(record);
    storage.writeJson(c.key, QJsonObject{{c.array, list}});
    return saved;
}

// Drops every record of that name, not just the first, and leaves storage untouched when none
// matched.
bool remove(RoomsStorage& storage, const Collection& c, const QString& name) {
    QJsonArray kept;
    bool removed = false;
    for (const QJsonObject& record : load(storage, c)) {
        if (sameName(record, name))
            removed = true;
        else
            kept.append(record);
    }
    if (removed)
        storage.writeJson(c.key, QJsonObject{{c.array, kept}});
    return removed;
}

bool rename(RoomsStorage& storage, const Collection& c, const QString& from, const QString& to) {
    if (to.isEmpty())
        return false;
    QList<QJsonObject> records = load(storage, c);
    qsizetype at = -1;
    for (qsizetype i = 0; i < records.size(); ++i) {
        // The record being renamed is set aside before the new name is compared, so it does not
        // block itself: "ops" can become "Ops". The loop goes on after the match because a later
        // record may hold the new name, and nothing is written before that is ruled out.
        if (at < 0 && sameName(records[i], from))
            at = i;
        else if (sameName(records[i], to))
            return false; // taken by another record
    }
    if (at < 0)
        return false;
    records[at].insert("name", to);
    QJsonArray list;
    for (const QJsonObject& record : records)
        list.append(record);
    storage.writeJson(c.key, QJsonObject{{c.array, list}});
    return true;
}

// Lets a team be named the way it is mentioned: " @Ops" becomes "Ops". Only one "@" is removed,
// and "@" alone becomes empty, which rename() refuses.
QString teamName(const QString& typed) {
    QString name = typed.trimmed();
    if (name.startsWith(u'@'))
        name = name.mid(1);
    return name;
}

} // namespace

QList<QJsonObject> loadRoomTeams(const RoomsStorage& storage) {
    return load(storage, kTeams);
}
std::optional<QJsonObject> getRoomTeam(const RoomsStorage& storage, const QString& name) {
    return find(storage, kTeams, teamName(name));
}

QJsonObject createRoomTeam(RoomsStorage& storage, const QString& typed, const QStringList& agentIds) {
    const QString name = teamName(typed);
    const QJsonArray members = QJsonArray::fromStringList(agentIds);
    // A full new record, id included, is built on each call; save() discards it when the team
    // exists and only replaces the members.
    return save(storage, kTeams, name, "agentIds", members,
                QJsonObject{{"id", newTeamId(storage.clock())},
                            {"name", name},
                            {"agentIds", members},
                            {"createdAt", storage.clock().nowMs()}});
}

bool deleteRoomTeam(RoomsStorage& storage, const QString& name) {
    return remove(storage, kTeams, teamName(name));
}

bool renameRoomTeam(RoomsStorage& storage, const QString& from, const QString& to) {
    return rename(storage, kTeams, teamName(from), teamName(to));
}

QList<QJsonObject> loadRoomWorkflows(const RoomsStorage& storage) {
    return load(storage, kWorkflows);
}
std::optional<QJsonObject> getRoomWorkflow(const RoomsStorage& storage, const QString& name) {
    return find(storage, kWorkflows, name);
}

QJsonObject createRoomWorkflow(RoomsStorage& storage, const QString& typed, const QStringList& steps) {
    // Blank steps are dropped and the others trimmed in their given order, so " build ", "",
    // "test" is stored as "build", "test".
    QStringList kept;
    for (const QString& step : steps)
        if (!step.trimmed().isEmpty())
            kept.append(step.trimmed());
    const QString name = typed.trimmed();
    const QJsonArray list = QJsonArray::fromStringList(kept);
    return save(storage, kWorkflows, name, "steps", list,
                QJsonObject{{"id", newWorkflowId(storage.clock())},
                            {"name", name},
                            {"steps", list},
                            {"createdAt", storage.clock().nowMs()}});
}

bool deleteRoomWorkflow(RoomsStorage& storage, const QString& name) {
    // The name needs no trimming here, as sameName() trims both sides.
    return remove(storage, kWorkflows, name);
}

bool renameRoomWorkflow(RoomsStorage& storage, const QString& from, const QString& to) {
    // Trimmed here because rename() stores `to` as given and refuses it only when empty; a name of
    // blanks would otherwise get through.
    return rename(storage, kWorkflows, from.trimmed(), to.trimmed());
}

} // namespace tandry::rooms
