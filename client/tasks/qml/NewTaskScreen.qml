import QtQuick
import Tandry.Ui
import Tandry.Tasks

// A new task (/tand/new): its title and, optionally, the machine and folder it is about; submitting adds it
// at the bottom of the open list and closes. What was typed stays as a draft until then.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: newTask
    readonly property alias input: field
    property bool machinesOpen: false
    signal closed()

    color: Theme.colors.groupped.background

    NewTaskModel {
        id: newTask
        sync: screen.client && screen.client.sync ? screen.client.sync : null
    }

    function submit() {
        newTask.title = field.value
        if (!newTask.add())
            return
        closed()
        if (client && client.navigator)
            client.navigator.back()
    }
    // Tab leaves a field for the next control (Shift+Tab the one before) instead of typing a tab.
    function tabFrom(input, event) {
        if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
            return false
        const next = input.textArea.nextItemInFocusChain(event.key === Qt.Key_Tab && !event.shiftKey)
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason)
        return true
    }
    function chooseMachine(id) {
        if (id !== newTask.machineId)
            newTask.machineId = id
        machinesOpen = false
    }

    // Escape closes the machine list when it is open; otherwise it is not this screen's.
    Keys.onEscapePressed: (event) => {
        event.accepted = machinesOpen
        machinesOpen = false
    }

    Component.onCompleted: refocus.start()
    Timer { id: refocus; interval: 50; onTriggered: field.focusField() }

    ItemList {
        anchors.fill: parent
        ItemGroup {
            title: "Task Title"
            Item {
                width: parent.width
                height: Math.max(56, field.implicitHeight + 16)
                FocusRing { anchors.margins: 2; radius: 10; shown: field.textArea.activeFocus }
                MultiTextInput {
                    id: field
                    objectName: "taskTitle"
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
                    placeholder: "What needs to be done?"
                    value: newTask.title
                    onValueChanged: newTask.title = value
                    keyPressHandler: (event) => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !(event.modifiers & ~Qt.KeypadModifier)) {
                            screen.submit()
                            return true
                        }
                        return screen.tabFrom(field, event)
                    }
                }
            }
        }

        ItemGroup {
            title: "Project (Optional)"
            ItemRow {
                objectName: "machineRow"
                title: newTask.machineTitle !== "" ? newTask.machineTitle : "Select Machine"
                icon: "ionicons/desktop-outline"
                pressable: true
                showChevron: false
                rightElement: Component {
                    Icon { name: screen.machinesOpen ? "ionicons/chevron-up" : "ionicons/chevron-down"; color: Theme.colors.textSecondary; size: 18 }
                }
                onPressed: screen.machinesOpen = !screen.machinesOpen
            }
            Repeater {
                model: screen.machinesOpen ? newTask.machines : []
                ItemRow {
                    required property var modelData
                    objectName: "machine:" + modelData.id
                    title: modelData.title
                    selected: modelData.id === newTask.machineId
                    pressable: true
                    showChevron: false
                    onPressed: screen.chooseMachine(modelData.id)
                }
            }
        }

        ItemGroup {
            title: "Path (Optional)"
            visible: newTask.machineId !== ""
            Item {
                width: parent.width
                height: Math.max(56, pathField.implicitHeight + 16)
                FocusRing { anchors.margins: 2; radius: 10; shown: pathField.textArea.activeFocus }
                MultiTextInput {
                    id: pathField
                    objectName: "taskPath"
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
                    placeholder: "Enter path (e.g. /home/user/projects)"
                    maxHeight: 76
                    value: newTask.path
                    onValueChanged: newTask.path = value
                    keyPressHandler: (event) => screen.tabFrom(pathField, event)
                }
            }
        }

        ItemGroup {
            title: "Recent Paths"
            visible: newTask.machineId !== "" && newTask.recentPaths.length > 0
            Repeater {
                model: newTask.recentPaths
                ItemRow {
                    id: pathRow
                    required property var modelData
                    objectName: "recentPath:" + modelData.path
                    title: modelData.path
                    subtitle: modelData.subtitle
                    selected: modelData.path === newTask.path.trim()
                    pressable: true
                    showChevron: false
                    leftElement: Component {
                        Icon {
                            x: 2; y: 2
                            name: pathRow.modelData.git ? "ionicons/git-branch-outline" : "ionicons/folder-outline"
                            color: pathRow.modelData.git ? Theme.colors.status.connected : Theme.colors.textSecondary
                            size: 28
                        }
                    }
                    onPressed: newTask.path = modelData.path
                }
            }
        }
    }
}
