import QtQuick
import Tandry.Ui
import Tandry.Rooms

// The pinned rows of a sidebar section, in their order, each with a handle of three bars: held for 120 ms the
// handle lifts its row, which then follows the pointer while the others make way with a spring; let go, the
// new order goes to reorder(). Rows are made from `renderRow` with {modelData, index}; the "Move up" and "Move
// down" actions of a row's menu are the keyboard's way.
Item {
    id: list

    property var items: null        // the rows (KeyedRows), each with an `id`
    property Component renderRow
    property var slots: null        // the sidebar's model: pinnedSlot(), movedTo()
    readonly property real rowHeight: 52
    // The ids in the order shown: the items' own, or, while a row is dragged, the order it makes.
    property var order: []
    property string draggedId
    property int dragFrom: -1
    property real dragStart: 0      // the dragged row's top when it was lifted
    property real dragDistance: 0
    readonly property bool dragging: draggedId !== ""
    signal reorder(var ids)

    implicitHeight: (items ? items.count : 0) * rowHeight
    function ids() { return items ? items.ids() : [] }
    onItemsChanged: order = ids()
    Connections {
        target: list.items
        // A row that changes while one is dragged keeps its place in the order being made.
        function onRowsChanged() { if (!list.dragging) list.order = list.ids() }
    }

    function slotOf(id) { return Math.max(0, order.indexOf(id)) }
    // Lifts the row of `id` (what holding its handle does).
    function lift(id) {
        const from = ids().indexOf(id)
        if (from < 0)
            return
        order = ids()
        dragFrom = from
        dragStart = from * rowHeight
        dragDistance = 0
        draggedId = id
    }
    // Moves the lifted row by `distance` from where it was lifted; it swaps with the rows it passes.
    function dragTo(distance) {
        if (!dragging || !slots)
            return
        dragDistance = distance
        const slot = slots.pinnedSlot(dragFrom, distance, order.length)
        const at = order.indexOf(draggedId)
        if (slot !== at)
            order = slots.movedTo(order, at, slot)
    }
    function drop() {
        if (!dragging)
            return
        const made = order.slice()
        draggedId = ""
        dragFrom = -1
        const before = ids()
        if (JSON.stringify(made) !== JSON.stringify(before))
            list.reorder(made)
        else
            order = before
    }

    Repeater {
        model: list.items
        Item {
            id: slot
            required property var modelData
            required property int index
            readonly property bool lifted: list.draggedId === modelData.id
            readonly property Item row: rowHolder.row
            objectName: "pinned:" + modelData.name
            width: list.width
            height: list.rowHeight
            z: lifted ? 2 : 1
            scale: lifted ? 1.03 : 1
            opacity: lifted ? 0.96 : 1
            y: lifted ? list.dragStart + list.dragDistance : list.slotOf(modelData.id) * list.rowHeight
            // The motion of a spring of stiffness 220 and damping 20 (mass 1): Qt's spring takes a step every
            // 16 ms, and these two were fitted so that its steps follow that spring's path.
            Behavior on y {
                enabled: !slot.lifted
                SpringAnimation { spring: 2.64; damping: 0.255; epsilon: 0.25 }
            }
            Behavior on scale { NumberAnimation { duration: 120 } }

            Item {
                id: rowHolder
                property Item row: null
                width: parent.width - handle.width
                height: parent.height
                Component.onCompleted: {
                    if (!list.renderRow)
                        return
                    row = list.renderRow.createObject(rowHolder, { modelData: slot.modelData, index: slot.index })
                    // The row leaves the handle its room, whatever width its component gives it.
                    row.width = Qt.binding(() => rowHolder.width)
                }
                Connections {
                    target: slot
                    function onModelDataChanged() { if (rowHolder.row) rowHolder.row.modelData = slot.modelData }
                    function onIndexChanged() { if (rowHolder.row) rowHolder.row.index = slot.index }
                }
            }

            Item {
                id: handle
                objectName: "handle"
                anchors.right: parent.right
                width: 28
                height: parent.height
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    spacing: 3
                    Repeater {
                        model: 3
                        Rectangle {
                            width: 12
                            height: 2
                            radius: 1
                            color: slot.lifted ? Theme.colors.rooms.accent : Theme.colors.rooms.textFaint
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: slot.lifted ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                    pressAndHoldInterval: 120
                    preventStealing: true
                    property real pressY: 0
                    onPressed: (mouse) => { pressY = mapToItem(list, mouse.x, mouse.y).y }
                    onPressAndHold: list.lift(slot.modelData.id)
                    onPositionChanged: (mouse) => {
                        if (slot.lifted)
                            list.dragTo(mapToItem(list, mouse.x, mouse.y).y - pressY)
                    }
                    onReleased: list.drop()
                    onCanceled: list.drop()
                }
            }
        }
    }
}
