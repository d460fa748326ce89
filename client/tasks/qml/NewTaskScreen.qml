import QtQuick
import Tandry.Ui
import Tandry.Tasks

// A new task (/tand/new): its title; submitting adds it at the bottom of the open list and closes.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: tasks
    readonly property alias input: field
    signal closed()

    color: Theme.colors.groupped.background

    TasksModel {
        id: tasks
        sync: screen.client && screen.client.sync ? screen.client.sync : null
    }

    function submit() {
        if (!tasks.add(field.value))
            return
        closed()
        if (client && client.navigator)
            client.navigator.back()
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
                MultiTextInput {
                    id: field
                    objectName: "taskTitle"
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
                    placeholder: "What needs to be done?"
                    keyPressHandler: (event) => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !event.modifiers) {
                            screen.submit()
                            return true
                        }
                        return false
                    }
                }
            }
        }
    }
}
