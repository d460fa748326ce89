import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Text
import Tandry.Tasks

// One task (/tand/view?id=): tick it, edit its title and description in place, hand it to a new session,
// delete it, and open the sessions started for it.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: tasks
    readonly property string taskId: routeParams.id || ""
    readonly property var task: (tasks.revision, tasks.detail(taskId))
    readonly property bool editing: titleField.activeFocus || descriptionField.activeFocus
    signal openRequested(string route)

    color: Theme.colors.groupped.background

    TasksModel {
        id: tasks
        sync: screen.client && screen.client.sync ? screen.client.sync : null
    }

    function go(route, closeFirst) {
        openRequested(route)
        const navigator = client ? client.navigator : null
        if (!navigator)
            return
        if (closeFirst)
            navigator.back()
        navigator.push(route)
    }
    function handOff(clarify) {
        go("/new?dataId=" + encodeURIComponent(tasks.handOff(taskId, clarify)), true)
    }

    Keys.onPressed: (event) => {
        if (!editing && tasks.opensNewTask(event.text, event.modifiers)) {
            go("/tand/new", true)
            event.accepted = true
        }
    }

    ItemList {
        anchors.fill: parent
        visible: screen.task.found === true

        ItemGroup {
            Item {
                width: parent.width
                height: Math.max(64, titleField.implicitHeight + 24)
                Rectangle {
                    id: check
                    objectName: "taskCheck"
                    width: 28; height: 28; radius: 14
                    anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                    border.width: 2
                    border.color: screen.task.done ? Theme.colors.success : Theme.colors.textSecondary
                    color: screen.task.done ? Theme.colors.success : "transparent"
                    activeFocusOnTab: true
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: "Done"
                    Keys.onSpacePressed: tasks.toggle(screen.taskId)
                    FocusRing { radius: 16 }
                    Icon { anchors.centerIn: parent; visible: screen.task.done === true; name: "ionicons/checkmark"; color: "white"; size: 18 }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: tasks.toggle(screen.taskId) }
                }
                QQC.TextField {
                    id: titleField
                    objectName: "taskTitleField"
                    anchors { left: check.right; leftMargin: 12; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                    text: screen.task.title || ""
                    font: Qt.font({ family: Typography.font(Typography.body, 20, 0, -1).family, pixelSize: 20, strikeout: screen.task.done === true })
                    opacity: screen.task.done ? 0.6 : 1
                    color: Theme.colors.text
                    background: Item {}
                    FocusRing { radius: 8 }
                    onAccepted: focus = false
                    onTextChanged: if (activeFocus) tasks.keepEdit(screen.taskId, "title", text)
                    onActiveFocusChanged: if (!activeFocus) tasks.saveTitle(screen.taskId, text, descriptionField.text)
                    Keys.onEscapePressed: (event) => {
                        tasks.dropEdit(screen.taskId, "title")
                        text = screen.task.title
                        focus = false
                        event.accepted = true
                    }
                }
            }
            Item {
                width: parent.width
                height: Math.max(56, descriptionField.implicitHeight + 16)
                QQC.TextArea {
                    id: descriptionField
                    objectName: "taskDescription"
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
                    text: screen.task.description || ""
                    placeholderText: activeFocus ? "Add description..." : "Tap to add description..."
                    placeholderTextColor: Theme.colors.input.placeholder
                    font: Typography.font(Typography.body, 15, 0, -1)
                    color: Theme.colors.text
                    wrapMode: TextEdit.Wrap
                    background: Item {}
                    FocusRing { radius: 8 }
                    onTextChanged: if (activeFocus) tasks.keepEdit(screen.taskId, "description", text)
                    onActiveFocusChanged: if (!activeFocus) tasks.saveDescription(screen.taskId, text)
                    // Tab goes on to the next control rather than typing a tab.
                    Keys.onTabPressed: (event) => { nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason); event.accepted = true }
                    Keys.onBacktabPressed: (event) => { nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason); event.accepted = true }
                    // Escape ends the editing (what is on top), keeping and saving the text.
                    Keys.onEscapePressed: (event) => { focus = false; event.accepted = true }
                }
            }
        }

        // A change of the task waits for the server: kept here, saved once the server takes it.
        Item {
            objectName: "taskNotSaved"
            visible: screen.task.unsaved === true
            width: parent.width
            height: visible ? notSavedBox.height + 16 : 0
            Accessible.role: Accessible.StaticText
            Accessible.name: Translations.t("tasks.notSaved") + ". " + Translations.t("tasks.notSavedDescription")
            Rectangle {
                id: notSavedBox
                y: 16
                width: Math.min(parent.width, Typography.maxWidth) - 32
                anchors.horizontalCenter: parent.horizontalCenter
                height: notSavedRow.implicitHeight + 24
                radius: 16
                color: Theme.colors.box.warning.background
                border.width: 1
                border.color: Theme.colors.box.warning.border
                Row {
                    id: notSavedRow
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
                    spacing: 12
                    Icon { name: "ionicons/cloud-offline-outline"; color: Theme.colors.box.warning.text; size: 22; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        width: parent.width - 34
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        UiText { text: Translations.t("tasks.notSaved"); size: 15; weight: Font.DemiBold; color: Theme.colors.box.warning.text }
                        UiText { width: parent.width; text: Translations.t("tasks.notSavedDescription"); size: 13; color: Theme.colors.textSecondary; wrapMode: Text.Wrap }
                    }
                }
            }
        }

        ItemGroup {
            footer: "Tap the task text to edit"
            ItemRow { objectName: "workOnTask"; title: "Work on task"; icon: "ionicons/play"; pressable: true; onPressed: screen.handOff(false) }
            ItemRow { objectName: "clarifyTask"; title: "Clarify"; icon: "ionicons/help-circle-outline"; pressable: true; onPressed: screen.handOff(true) }
            ItemRow {
                objectName: "deleteTask"
                title: "Delete"
                icon: "ionicons/trash-outline"
                destructive: true
                pressable: true
                showChevron: false
                onPressed: {
                    tasks.remove(screen.taskId)
                    if (screen.client && screen.client.navigator)
                        screen.client.navigator.back()
                }
            }
        }

        ItemGroup {
            title: "Linked Sessions"
            visible: (screen.task.sessions || []).length > 0
            Repeater {
                model: screen.task.sessions || []
                ItemRow {
                    required property var modelData
                    objectName: "linkedSession:" + modelData.sessionId
                    title: modelData.title
                    pressable: true
                    onPressed: {
                        screen.openRequested("/session/" + modelData.sessionId)
                        const navigator = screen.client ? screen.client.navigator : null
                        if (navigator) {
                            navigator.back()
                            navigator.navigateToSession(modelData.sessionId)
                        }
                    }
                }
            }
        }
    }
}
