import QtQuick
import Tandry.Ui
import Tandry.Markdown

// A quote: italic lines beside a bar; pressing it copies its plain text.
Item {
    id: block

    property var lines: []
    property string quoteText
    property var spanStyle: ({})

    implicitHeight: box.height + 16

    Rectangle {
        id: box
        y: 8
        width: parent.width
        height: Math.max(column.implicitHeight + 20, 44)
        radius: 8
        color: Theme.colors.surfaceHighest

        Rectangle {
            x: 0
            width: 3
            height: parent.height
            radius: 1.5
            color: Theme.colors.textSecondary
        }


        Column {
            id: column
            x: 16
            y: 10
            width: parent.width - 16 - copy.width - 16
            Repeater {
                model: block.lines
                SpanText {
                    width: column.width
                    spans: modelData
                    spanStyle: block.spanStyle
                    face: Typography.defaultFace("italic")
                    color: Theme.colors.text
                }
            }
        }

        // Above the lines, watching passively: the text stays selectable and a tap anywhere still copies.
        Item {
            anchors.fill: parent
            TapHandler { onTapped: copy.copy() }
        }

        CopyButton {
            id: copy
            objectName: "quoteCopy"
            anchors { top: parent.top; right: parent.right; margins: 8 }
            text: block.quoteText
        }
    }
}
