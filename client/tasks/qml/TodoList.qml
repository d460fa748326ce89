import QtQuick
import Tandry.Ui
import Tandry.Tasks

// The tasks laid out absolutely, one slot per 68 points; a long press (500 ms) lifts a row to drag it, and
// a drop in another slot reports (task id, slot).
Item {
    id: list

    property var model: null
    property int draggedIndex: -1
    property int dropSlot: -1
    signal toggled(string taskId)
    signal opened(string taskId)
    signal moved(string taskId, int slot)

    readonly property int count: repeater.count
    implicitHeight: count > 0 ? 56 * count + 12 * (count - 1) : 0

    // Where row `i` stands while another row is dragged from `from` over `to`.
    function slotOf(i) {
        if (draggedIndex < 0 || dropSlot < 0 || i === draggedIndex)
            return i
        if (draggedIndex < dropSlot && i > draggedIndex && i <= dropSlot)
            return i - 1
        if (draggedIndex > dropSlot && i >= dropSlot && i < draggedIndex)
            return i + 1
        return i
    }

    Repeater {
        id: repeater
        model: list.model
        TodoRow {
            id: todo
            required property int index
            required property var model
            objectName: "todo:" + model.taskId
            readonly property bool dragging: list.draggedIndex === index
            width: list.width
            taskId: model.taskId
            title: model.title
            done: model.done
            unsaved: model.unsaved === true
            z: dragging ? 2 : 1
            scale: dragging ? 1.1 : 1
            opacity: dragging ? 0.5 : 1
            y: dragging ? y : list.slotOf(index) * 68
            Behavior on scale { NumberAnimation { duration: 150 } }
            Behavior on opacity { NumberAnimation { duration: 150 } }
            onToggled: list.toggled(taskId)
            onOpened: list.opened(taskId)

            MouseArea {
                anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
                width: 48
                pressAndHoldInterval: 500
                cursorShape: Qt.OpenHandCursor
                property real grab: 0
                onPressAndHold: (mouse) => { grab = mouse.y; list.draggedIndex = todo.index; list.dropSlot = todo.index }
                onPositionChanged: (mouse) => {
                    if (list.draggedIndex !== todo.index)
                        return
                    const y = todo.mapToItem(list, 0, mouse.y - grab).y
                    todo.y = y
                    list.dropSlot = list.model.slotForY(y, list.count)
                }
                onReleased: {
                    if (list.draggedIndex !== todo.index)
                        return
                    const from = todo.index
                    const to = list.dropSlot
                    list.draggedIndex = -1
                    list.dropSlot = -1
                    todo.y = Qt.binding(() => todo.dragging ? todo.y : list.slotOf(todo.index) * 68)
                    if (to !== from)
                        list.moved(todo.taskId, to)
                }
            }
        }
    }
}
