import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Rooms

// Creating or changing a team: its one-word name and its agents. Opens over the teams screen; Escape closes
// it alone.
Rectangle {
    id: editor
    property var model: null
    property string previousName
    property var chosen: []
    property string problem
    readonly property bool editing: previousName !== ""
    // Set once the focus is inside: the screen hides its lists only then, as a hidden focused button
    // would keep the focus.
    property bool opened: false
    signal closed()

    visible: false
    color: Theme.colors.rooms.bg
    Keys.onEscapePressed: close()

    function open(row) {
        previousName = row ? row.name : ""
        nameField.text = row ? row.name : ""
        chosen = row ? row.agentIds.slice() : []
        problem = ""
        visible = true
        nameField.forceActiveFocus()
        opened = true
    }
    // The screen takes the focus first: a focused button that turns disabled would keep it.
    function close() {
        closed()
        opened = false
        visible = false
    }
    function toggle(id) {
        const list = chosen.slice()
        const at = list.indexOf(id)
        if (at >= 0)
            list.splice(at, 1)
        else
            list.push(id)
        chosen = list
    }
    function save() {
        problem = model.saveTeam(previousName, nameField.text, chosen)
        if (problem === "")
            close()
    }
    // Clicks do not fall through to the lists below.
    MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }

    ModalHeader {
        id: header
        width: parent.width
        title: editor.editing ? "Edit Team" : "New Team"
        actionText: editor.editing ? "Save" : "Create"
        actionEnabled: nameField.text.trim() !== "" && editor.chosen.length > 0
        onCloseRequested: editor.close()
        onAction: editor.save()
    }
    QQC.ScrollView {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: availableWidth
        Column {
            x: 20
            width: Math.min(editor.width - 40, 560)
            bottomPadding: 24
            FieldLabel { text: "TEAM NAME — one word, used as /team name" }
            RoomField {
                id: nameField
                objectName: "teamName"
                width: parent.width
                placeholderText: "ops, reviewers, release"
                label: "Team name"
                onAccepted: if (header.actionEnabled) editor.save()
            }
            UiText { objectName: "teamProblem"; visible: editor.problem !== ""; width: parent.width; wrapMode: Text.Wrap; text: editor.problem; size: 13; color: Theme.colors.rooms.danger; topPadding: 6 }
            FieldLabel { text: "AGENTS — who answers for the team" }
            UiText { visible: editor.model && editor.model.agents.length === 0; width: parent.width; wrapMode: Text.Wrap; text: "Create an agent first, then add it to a team."; size: 14; color: Theme.colors.rooms.textFaint }
            Repeater {
                model: editor.model ? editor.model.agents : []
                Rectangle {
                    required property var modelData
                    objectName: "teamMember:" + modelData.name
                    width: parent ? parent.width : 0
                    height: 56
                    color: "transparent"
                    RoomAvatar { x: 4; anchors.verticalCenter: parent.verticalCenter; size: 34; name: modelData.name; color: modelData.color || Theme.colors.rooms.accent; avatarUrl: modelData.avatarUrl; isAgent: true }
                    Column {
                        x: 50
                        anchors.verticalCenter: parent.verticalCenter
                        UiText { text: modelData.name; size: 15; color: Theme.colors.rooms.text }
                        UiText { text: modelData.kind; size: 12; color: Theme.colors.rooms.textFaint }
                    }
                    Switch {
                        objectName: "memberSwitch"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.name: modelData.name
                        checked: editor.chosen.indexOf(modelData.id) >= 0
                        onToggled: editor.toggle(modelData.id)
                    }
                }
            }
        }
    }
}
