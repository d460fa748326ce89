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
            UiText {
                id: mark
                width: modelData.number === "" ? 16 : Math.max(24, implicitWidth + 6)
                text: modelData.number === "" ? "•" : modelData.number + "."
                size: 16
                lineHeight: 24
                lineHeightMode: Text.FixedHeight
                horizontalAlignment: modelData.number === "" ? Text.AlignHCenter : Text.AlignLeft
                color: Theme.colors.textSecondary
                elide: Text.ElideNone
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
