/*
 * Turns the stored teams, workflows and agents into lists for a screen, and checks what the user
 * typed before writing it back. Reading goes through refresh(), which rebuilds the three lists
 * from the storage. Saving first brings the names to one form, then refuses bad input, then
 * renames if needed, and last writes the record. The save and delete methods leave the lists
 * alone: a write to one of the keys given to the base class brings refresh() round again.
 */
#include "rooms/models/rooms_teams.h"

#include "rooms/models/sidebar_rows.h"
#include "rooms/rooms_storage.h"
#include "rooms/teams.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace tandry::rooms {

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString quoted(const QString& name) {
    return QStringLiteral("“") + name + QStringLiteral("”");
}

} // namespace

// The agents key is here because team rows show agent names and leave out deleted agents, so a
// change to an agent alone can make them stale.
RoomsTeamsModel::RoomsTeamsModel(QObject* parent)
    : RoomsStoreView({kTeamsKey, kWorkflowsKey, kAgentsKey}, parent) {
}

// Takes off one leading "@" and trims again, so "@ dev " gives "dev", while "@@dev" keeps its
// second "@". A lone "@" becomes empty, which saveTeam() refuses.
QString RoomsTeamsModel::teamNameOf(const QString& typed) {
    QString name = typed.trimmed();
    if (name.startsWith(u'@'))
        name = name.mid(1).trimmed();
    return name;
}

// Line breaks and tabs count as blanks too, so " Ship \n it " becomes "Ship it".
QString RoomsTeamsModel::workflowNameOf(const QString& typed) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return typed.trimmed().replace(blanks, QStringLiteral(" "));
}

// Keeps the order and any repeated lines. Trimming also drops the "\r" that text with Windows line
// ends leaves after the split.
QStringList RoomsTeamsModel::stepsOf(const QString& text) {
    QStringList steps;
    for (const QString& line : text.split(u'\n'))
        if (!line.trimmed().isEmpty())
            steps.append(line.trimmed());
    return steps;
}

// The lists are emptied before the client is looked at, so without a client the screen shows
// nothing rather than old rows.
void RoomsTeamsModel::refresh() {
    m_teams.clear();
    m_workflows.clear();
    m_agents.clear();
    if (RoomsClient* rooms = client()) {
        const RoomsStorage& storage = rooms->storage();
        // Names by agent id, filled in the agents loop; the teams loop below needs it complete,
        // both to name members and to tell which still exist.
        QHash<QString, QString> names;
        for (const QJsonObject& agent : storage.agents()) {
            const QString id = agent.value("id").toString();
            names.insert(id, agent.value("name").toString());
            m_agents.append(QVariantMap{{"id", id},
                                        {"name", agent.value("name").toString()},
                                        {"color", agent.value("color").toString()},
                                        {"avatarUrl", agent.value("avatarUrl").toString()},
                                        {"kind", agentKindLabel(agent)}});
        }
        for (const QJsonObject& team : loadRoomTeams(storage)) {
            // Two parallel lists: the id and the name at one index belong to the same agent.
            // Skipping an id here changes only the row, not the stored team.
            QStringList ids, members;
            for (const QJsonValue& id : team.value("agentIds").toArray()) {
                if (!names.contains(id.toString()))
                    continue; // deleted since
                ids.append(id.toString());
                members.append(names.value(id.toString()));
            }
            const QString name = team.value("name").toString();
            m_teams.append(
                QVariantMap{{"id", team.value("id").toString()},
                            {"name", name},
                            {"agentIds", ids},
                            {"members", members.isEmpty() ? QStringLiteral("No agents left")
                                                          : members.join(QStringLiteral(", "))},
                            {"usage", QStringLiteral("/team ") + name + QStringLiteral(" <task>")}});
        }
        for (const QJsonObject& workflow : loadRoomWorkflows(storage)) {
            QStringList steps;
            for (const QJsonValue& step : workflow.value("steps").toArray())
                steps.append(step.toString());
            const QString name = workflow.value("name").toString();
            m_workflows.append(QVariantMap{
                {"id", workflow.value("id").toString()},
                {"name", name},
                {"steps", steps},
                {"stepsText", steps.join(u'\n')},
                {"summary", QString::number(steps.size()) +
                                (steps.size() == 1 ? QStringLiteral(" step") : QStringLiteral(" steps"))},
                {"usage", QStringLiteral("/workflow run ") + name}});
        }
    }
    // Sent once, after all three lists are filled, because their properties share this signal and
    // a reader must not see new teams beside old agents.
    emit changed();
}

// Every check on the input comes before the first write, so a refused name or an empty member list
// leaves the storage as it was.
QString RoomsTeamsModel::saveTeam(const QString& previousName, const QString& typed,
                                  const QStringList& agentIds) {
    RoomsClient* rooms = client();
    if (!rooms)
        return QStringLiteral("Rooms is not ready.");
    RoomsStorage& storage = rooms->storage();
    const QString name = teamNameOf(typed);
    if (name.isEmpty())
        return QStringLiteral("Give the team a name.");
    // "/team <name> <task>" takes the name as one word.
    if (name.contains(QRegularExpression(QStringLiteral("\\s"))))
        return QStringLiteral("A team name is one word, without blanks.");
    // Unknown and repeated ids are dropped while the given order stays: "a", "x", "a" with no
    // agent "x" gives just "a".
    QStringList members;
    for (const QString& id : agentIds)
        if (storage.agent(id) && !members.contains(id))
            members.append(id);
    if (members.isEmpty())
        return QStringLiteral("Choose at least one agent.");
    // Put in the same form as the new name, or "@dev" against "dev" would pass for a rename.
    const QString previous = teamNameOf(previousName);
    // A change of case only, "dev" to "Dev", skips this check, since the team found could be the
    // one being edited. For a new team `previous` is empty, so the check runs.
    if (!sameName(previous, name) && getRoomTeam(storage, name))
        return QStringLiteral("A team named ") + quoted(name) + QStringLiteral(" already exists.");
    // This comparison minds case, so "dev" to "Dev" is still a rename. It must come before the
    // write below, which knows the team only by its new name.
    if (!previous.isEmpty() && previous != name && !renameRoomTeam(storage, previous, name))
        return QStringLiteral("No team named ") + quoted(previous) + QStringLiteral(".");
    createRoomTeam(storage, name, members);
    return {};
}

// The name is passed on as given, without teamNameOf(). False also when there is no client.
bool RoomsTeamsModel::deleteTeam(const QString& name) {
    RoomsClient* rooms = client();
    return rooms && deleteRoomTeam(rooms->storage(), name);
}

// Follows the order of saveTeam(): checks first, then the rename, then the write under the new
// name.
QString RoomsTeamsModel::saveWorkflow(const QString& previousName, const QString& typed,
                                      const QString& stepsText) {
    RoomsClient* rooms = client();
    if (!rooms)
        return QStringLiteral("Rooms is not ready.");
    RoomsStorage& storage = rooms->storage();
    const QString name = workflowNameOf(typed);
    if (name.isEmpty())
        return QStringLiteral("Give the workflow a name.");
    // "/workflow new" splits at "|": such a name could never be typed again.
    if (name.contains(u'|'))
        return QStringLiteral("A workflow name cannot hold “|”.");
    const QStringList steps = stepsOf(stepsText);
    if (steps.isEmpty())
        return QStringLiteral("Write at least one step.");
    const QString previous = workflowNameOf(previousName);
    // As with teams, a name that differs only in case is not treated as taken.
    if (!sameName(previous, name) && getRoomWorkflow(storage, name))
        return QStringLiteral("A workflow named ") + quoted(name) + QStringLiteral(" already exists.");
    if (!previous.isEmpty() && previous != name && !renameRoomWorkflow(storage, previous, name))
        return QStringLiteral("No workflow named ") + quoted(previous) + QStringLiteral(".");
    createRoomWorkflow(storage, name, steps);
    return {};
}

bool RoomsTeamsModel::deleteWorkflow(const QString& name) {
    RoomsClient* rooms = client();
    return rooms && deleteRoomWorkflow(rooms->storage(), name);
}

} // namespace tandry::rooms
