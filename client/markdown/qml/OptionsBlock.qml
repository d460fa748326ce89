import QtQuick
import Tandry.Ui

// Answer options as a column of boxes; pressable when the view has someone to tell.
Column {
    id: block

    property var options: []
    property bool pressable: false
    signal pressed(string title)

    topPadding: 8
    bottomPadding: 8
    spacing: 8

    Repeater {
        model: block.options
        Rectangle {
            id: option
            objectName: "option"
            width: block.width
            height: label.implicitHeight + 24
            radius: 8
            color: mouse.pressed ? Theme.colors.surfacePressed : Theme.colors.surfaceHighest
            border.width: 1
            border.color: Theme.colors.divider
            activeFocusOnTab: block.pressable
            Accessible.role: block.pressable ? Accessible.Button : Accessible.StaticText
            Accessible.name: modelData
            Keys.onReturnPressed: block.pressed(modelData)
            Keys.onSpacePressed: block.pressed(modelData)
            FocusRing { radius: 11 }

            UiText {
                id: label
                x: 16
                y: 12
                width: parent.width - 32
                text: modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideNone
                size: 16
                lineHeight: 22
                lineHeightMode: Text.FixedHeight
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                enabled: block.pressable
                cursorShape: Qt.PointingHandCursor
                onClicked: block.pressed(modelData)
            }
        }
    }
}
