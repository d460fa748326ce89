import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Rooms

// Teams (agents handed a task together) and workflows (steps an agent works through), with their editors
// opening over the lists.
Rectangle {
    id: screen
    property var routeParams: ({})
    property var client: null
    readonly property string title: "Teams & Workflows"
    readonly property alias model: teams
    readonly property alias teamEditor: teamEditor
    readonly property alias workflowEditor: workflowEditor
    color: Theme.colors.rooms.bg

    RoomsTeamsModel { id: teams; rooms: screen.client ? screen.client.rooms : null }
    function close() { if (client && client.navigator) client.navigator.back() }
    Keys.onEscapePressed: close()
    Component.onCompleted: forceActiveFocus()

    function confirmDelete(kind, name) {
        Modal.confirm("Delete " + kind + " “" + name + "”?",
                      kind === "team" ? "The team goes; its agents stay." : "The workflow and its steps go.",
                      { confirmText: "Delete", cancelText: "Cancel", destructive: true },
                      function (ok) {
                          if (!ok)
                              return
                          if (kind === "team")
                              teams.deleteTeam(name)
                          else
                              teams.deleteWorkflow(name)
                      })
    }

    // Hidden under an open editor, so that Tab stays inside the editor.
    readonly property bool listsShown: !teamEditor.opened && !workflowEditor.opened
    ModalHeader { id: header; visible: screen.listsShown; width: parent.width; title: screen.title; onCloseRequested: screen.close() }
    QQC.ScrollView {
        id: scroller
        visible: screen.listsShown
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: availableWidth
        Column {
            x: 20
            width: Math.min(screen.width - 40, 640)
            bottomPadding: 24

            TeamsSection {
                objectName: "teamsSection"
                width: parent.width
                title: "TEAMS"
                addName: "New team"
                hint: "A team answers together: type /team and its name with a task in a channel."
                emptyText: "No teams yet."
                rows: teams.teams
                kind: "team"
                detailRole: "members"
                onAdd: teamEditor.open(null)
                onEdit: (row) => teamEditor.open(row)
                onRemove: (row) => screen.confirmDelete("team", row.name)
            }
            TeamsSection {
                objectName: "workflowsSection"
                width: parent.width
                title: "WORKFLOWS"
                addName: "New workflow"
                hint: "An agent works through the steps in order: type /workflow run and its name in a thread."
                emptyText: "No workflows yet."
                rows: teams.workflows
                kind: "workflow"
                detailRole: "summary"
                onAdd: workflowEditor.open(null)
                onEdit: (row) => workflowEditor.open(row)
                onRemove: (row) => screen.confirmDelete("workflow", row.name)
            }
        }
    }

    TeamEditor { id: teamEditor; anchors.fill: parent; model: teams; onClosed: screen.forceActiveFocus() }
    WorkflowEditor { id: workflowEditor; anchors.fill: parent; model: teams; onClosed: screen.forceActiveFocus() }
}
