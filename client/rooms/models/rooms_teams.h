#pragma once

#include "rooms/models/rooms_panels.h"

#include <QVariantList>

namespace tandry::rooms {

// The teams and workflows screen: both lists, the agents a team can hold, and saving, renaming and deleting.
// The same records the "/team" and "/workflow" commands use, with their rules; what the commands cannot
// reach (a team name with a blank, a workflow name with "|" or a run of blanks) is refused here.
class RoomsTeamsModel : public RoomsStoreView {
    Q_OBJECT
    // {id, name, agentIds (existing agents only), members ("Coder, Pi"), usage}
    Q_PROPERTY(QVariantList teams MEMBER m_teams NOTIFY changed)
    // {id, name, steps, stepsText (one step a line), summary ("3 steps"), usage}
    Q_PROPERTY(QVariantList workflows MEMBER m_workflows NOTIFY changed)
    // {id, name, color, avatarUrl, kind}
    Q_PROPERTY(QVariantList agents MEMBER m_agents NOTIFY changed)
public:
    explicit RoomsTeamsModel(QObject* parent = nullptr);

    // Creates (`previousName` empty) or changes a team; the empty text when saved, else why not.
    Q_INVOKABLE QString saveTeam(const QString& previousName, const QString& name,
                                 const QStringList& agentIds);
    Q_INVOKABLE bool deleteTeam(const QString& name);
    // `stepsText` holds one step a line; blank lines are dropped.
    Q_INVOKABLE QString saveWorkflow(const QString& previousName, const QString& name,
                                     const QString& stepsText);
    Q_INVOKABLE bool deleteWorkflow(const QString& name);

    // The names as they would be stored: a team's without a leading "@", a workflow's with its blanks
    // collapsed; both trimmed.
    static QString teamNameOf(const QString& typed);
    static QString workflowNameOf(const QString& typed);
    static QStringList stepsOf(const QString& text);

protected:
    void refresh() override;

private:
    QVariantList m_teams, m_workflows, m_agents;
};

} // namespace tandry::rooms
