import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui

// A table: header row on the highest surface, every second row on the high surface, columns sized by the
// markdown model's width rule for the measured width; wider tables scroll sideways.
Item {
    id: block

    property var headers: []
    property var rows: []
    property var spanStyle: ({})
    // Returns {widths, total, scrolls} for an available width.
    property var layoutFor: null

    // Measured again only when the width changes by more than a point.
    property real measuredWidth: 0
    onWidthChanged: if (Math.abs(width - measuredWidth) > 1) measuredWidth = width
    Component.onCompleted: measuredWidth = width > 0 ? width : (Window.width > 0 ? Window.width - 64 : 600)

    readonly property var columns: {
        block.headers, block.rows // laid out again when the cells change
        const laid = layoutFor && measuredWidth > 0 ? layoutFor(measuredWidth) : null
        // Nothing for a row that is no table (any more): a block whose row was just removed.
        return laid && laid.widths ? laid : ({ widths: [], total: 0 })
    }
    readonly property real tableWidth: columns.total

    implicitHeight: frame.height + 16

    Flickable {
        id: scroller
        y: 8
        width: parent.width
        height: frame.height + (interactive ? 10 : 0)
        contentWidth: Math.max(width, frame.width)
        contentHeight: frame.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width + 1
        clip: true
        QQC.ScrollBar.horizontal: HScrollBar { needed: scroller.interactive; topPadding: 4; height: 10 }

        Item {
            id: frame
            width: block.tableWidth
            height: body.height + 2

            Column {
                id: body
                x: 1
                y: 1
                width: parent.width - 2

                TableRow {
                    cells: block.headers
                    widths: block.columns.widths
                    header: true
                    background: Theme.colors.surfaceHighest
                    lineWidth: 2
                    spanStyle: block.spanStyle
                    topRadius: 7
                }
                Repeater {
                    model: block.rows
                    TableRow {
                        required property var modelData
                        required property int index
                        cells: modelData
                        widths: block.columns.widths
                        background: index % 2 === 1 ? Theme.colors.surfaceHigh : "transparent"
                        lineWidth: index === block.rows.length - 1 ? 0 : 1
                        spanStyle: block.spanStyle
                    }
                }
            }
            // The border above the rows' backgrounds.
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: Theme.colors.divider
            }
        }
    }
}
