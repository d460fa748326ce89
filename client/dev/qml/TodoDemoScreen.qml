import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Tasks
import Tandry.Dev

// The to-do demo (/dev/todo-demo): add items at the top and shuffle them, shown by the task list; ticking
// and dragging change nothing here.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property string title: "Todo Demo"
    readonly property alias model: todos

    color: Theme.colors.groupped.background

    TodoDemoModel { id: todos }

    function addTyped() {
        if (todos.add(input.text))
            input.text = ""
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        Column {
            id: column
            y: 16
            width: Math.min(parent.width, Typography.maxWidth) - 32
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            Row {
                width: parent.width
                spacing: 8
                DemoTextField {
                    id: input
                    objectName: "todoInput"
                    width: parent.width - addButton.width - shuffleButton.width - 16
                    placeholderText: "What needs doing?"
                    Accessible.name: "New to-do"
                    onAccepted: screen.addTyped()
                }
                RoundButton { id: addButton; objectName: "addTodo"; title: "Add"; size: "normal"; onPressed: screen.addTyped() }
                RoundButton { id: shuffleButton; objectName: "shuffleTodos"; title: "Shuffle"; size: "normal"; onPressed: todos.shuffle() }
            }
            TodoList {
                objectName: "todoList"
                width: parent.width
                height: implicitHeight
                model: todos
            }
        }
    }
}
