import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Text
import Tandry.Tasks

// The task list (/tand): its own header with the add button, then the open tasks in their order.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: tasks
    signal openRequested(string route)

    color: Theme.colors.groupped.background
    focus: true

    TasksModel {
        id: tasks
        sync: screen.client && screen.client.sync ? screen.client.sync : null
    }

    function open(route) {
        openRequested(route)
        if (client && client.navigator)
            client.navigator.push(route)
    }

    // "t" adds a task, unless a text field has the keys.
    Keys.onPressed: (event) => {
        if (event.text === "t" && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier | Qt.ShiftModifier))) {
            screen.open("/tand/new")
            event.accepted = true
        }
    }

    Item {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        Column {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            spacing: 1
            UiText {
                text: "Tand"
                size: 20
                weight: Font.DemiBold
            }
            // In the phone layout: the realtime connection under the title.
            Row {
                id: statusLine
                objectName: "tandStatus"
                readonly property string status: tasks.connectionStatus
                readonly property color tone: status !== "" ? Theme.color("status." + status) : "transparent"
                visible: !WindowClass.tablet && status !== ""
                spacing: 4
                StatusDot { color: statusLine.tone; isPulsing: statusLine.status === "connecting"; size: 6; anchors.verticalCenter: parent.verticalCenter }
                UiText {
                    objectName: "tandStatusWord"
                    text: statusLine.status !== "" ? Translations.t("status." + statusLine.status) : ""
                    color: statusLine.tone
                    size: 12
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        IconButton {
            objectName: "addTask"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            implicitWidth: 32
            implicitHeight: 32
            icon: "ionicons/add"
            iconSize: 28
            name: "New Task"
            onClicked: screen.open("/tand/new")
        }
    }

    Flickable {
        id: flick
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        contentHeight: column.height + 40
        clip: true
        QQC.ScrollBar.vertical: QQC.ScrollBar {}
        Column {
            id: column
            y: 20
            width: Math.min(flick.width - 32, Typography.maxWidth)
            x: (flick.width - width) / 2
            TodoList {
                id: todoList
                objectName: "todoList"
                width: parent.width
                height: implicitHeight
                model: tasks
                onToggled: (taskId) => tasks.toggle(taskId)
                onOpened: (taskId) => screen.open("/tand/view?id=" + encodeURIComponent(taskId))
                onMoved: (taskId, slot) => tasks.moveOpen(taskId, slot)
            }
        }
        UiText {
            objectName: "noTasks"
            visible: tasks.count === 0
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 60 }
            text: "No tasks yet. Tap + to add one."
            color: Theme.colors.textSecondary
        }
    }
}
