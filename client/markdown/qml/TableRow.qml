import QtQuick
import Tandry.Ui

// One table row: cells of the given widths, as tall as the tallest, with a line below.
Item {
    id: row

    property var cells: []
    property var widths: []
    property bool header: false
    property color background: "transparent"
    property int lineWidth: 1
    property var spanStyle: ({})
    property real topRadius: 0

    // The tallest cell. A row made for a list's cache is made over several frames, its cells after it: the
    // repeater counts them at once but gives each one later, saying so only by itemAdded, so the height is
    // worked out again for each cell made.
    property int madeCells: 0
    readonly property real cellsHeight: {
        row.madeCells
        let h = 0
        for (let i = 0; i < cellRepeater.count; ++i) {
            const cell = cellRepeater.itemAt(i)
            if (cell)
                h = Math.max(h, cell.contentHeight)
        }
        return h
    }

    width: parent ? parent.width : 0
    height: cellsHeight + lineWidth

    Rectangle {
        width: parent.width
        height: row.cellsHeight
        color: row.background
        radius: row.topRadius
        // Square the lower corners of a rounded header.
        Rectangle {
            visible: row.topRadius > 0
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: row.topRadius
            color: row.background
        }
    }
    Rectangle {
        y: row.cellsHeight
        width: parent.width
        height: row.lineWidth
        color: Theme.colors.divider
    }

    Row {
        Repeater {
            id: cellRepeater
            model: row.cells
            onItemAdded: row.madeCells++
            onItemRemoved: row.madeCells--
            Item {
                required property var modelData
                required property int index
                readonly property real contentHeight: cellText.height + 20
                width: row.widths[index] !== undefined ? row.widths[index] : 0
                height: row.cellsHeight
                SpanText {
                    id: cellText
                    x: 12
                    y: 10
                    width: parent.width - 24
                    spans: modelData
                    spanStyle: row.spanStyle
                    size: 14
                    lineHeight: 20
                    face: row.header ? Typography.header : Typography.body
                }
                Rectangle {
                    visible: index < row.cells.length - 1
                    anchors.right: parent.right
                    width: 1
                    height: parent.height
                    color: Theme.colors.divider
                }
            }
        }
    }
}
