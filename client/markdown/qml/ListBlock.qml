import QtQuick
import Tandry.Ui

// A bulleted or numbered list: one line per item, its mark ("-" or the number as written) hanging on the left.
Column {
    id: block

    property var items: []
    property var spanStyle: ({})

    bottomPadding: 8
    spacing: 1

    Repeater {
        model: block.items
        Item {
            width: block.width
            height: itemText.height
            // Drawn like the item's text, so that both sit on one baseline.
            SpanText {
                id: mark
                width: modelData.number === "" ? 16 : Math.max(24, implicitWidth + 6)
                spans: [{ text: modelData.number === "" ? "-" : modelData.number + ".", url: "", bold: false, italic: false, code: false }]
                color: Theme.colors.textSecondary
                selectByMouse: false
                wrapMode: TextEdit.NoWrap
            }
            SpanText {
                id: itemText
                x: mark.width + 4
                width: parent.width - x
                spans: modelData.spans
                spanStyle: block.spanStyle
            }
        }
    }
}
