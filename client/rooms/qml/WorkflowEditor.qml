import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Rooms

// Creating or changing a workflow: its name and its steps, one a line. Opens over the teams screen; Escape
// closes it alone.
Rectangle {
    id: editor
    property var model: null
    property string previousName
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
        stepsField.text = row ? row.stepsText : ""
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
    function save() {
        problem = model.saveWorkflow(previousName, nameField.text, stepsField.text)
        if (problem === "")
            close()
    }
    MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }

    ModalHeader {
        id: header
        width: parent.width
        title: editor.editing ? "Edit Workflow" : "New Workflow"
        actionText: editor.editing ? "Save" : "Create"
        actionEnabled: nameField.text.trim() !== "" && stepsField.text.trim() !== ""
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
            FieldLabel { text: "WORKFLOW NAME" }
            RoomField { id: nameField; objectName: "workflowName"; width: parent.width; placeholderText: "Release, Triage, Weekly report"; label: "Workflow name" }
            UiText { objectName: "workflowProblem"; visible: editor.problem !== ""; width: parent.width; wrapMode: Text.Wrap; text: editor.problem; size: 13; color: Theme.colors.rooms.danger; topPadding: 6 }
            FieldLabel { text: "STEPS — one a line, worked through in order" }
            QQC.TextArea {
                id: stepsField
                objectName: "workflowSteps"
                width: parent.width
                height: Math.max(160, implicitHeight)
                Accessible.name: "Steps"
                wrapMode: TextEdit.Wrap
                color: Theme.colors.rooms.text
                placeholderText: "bump the version\ntag the release\npublish"
                placeholderTextColor: Theme.colors.rooms.textFaint
                font.pixelSize: 15
                // Tab moves on rather than typing a tab into a step.
                Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                background: Rectangle { radius: 8; color: Theme.colors.rooms.surface1; border.width: stepsField.activeFocus ? 2 : 1; border.color: stepsField.activeFocus ? Theme.colors.rooms.accent : Theme.colors.rooms.divider }
            }
            UiText {
                width: parent.width
                topPadding: 8
                wrapMode: Text.Wrap
                text: "Running it sends the steps to the thread's agents as one numbered message."
                size: 13
                color: Theme.colors.rooms.textFaint
            }
        }
    }
}
