import QtQuick
import Tandry.Ui
import Tandry.Tools

// A tool call on the message screen when its tool has no full view of its own: its description, input, output
// or error, a note when it finished without output, and its raw form in developer mode.
Column {
    id: view

    property var tool: ({})
    property var metadata: null
    property var messages: []
    property var client: null
    readonly property bool devMode: client && client.storage ? client.storage.localSettings.devModeEnabled === true
                                                             : false
    readonly property var sections: ToolViews.fullViewSections(tool, messages, devMode)

    spacing: 28
    bottomPadding: 28

    Repeater {
        model: view.sections
        Column {
            id: section
            required property var modelData
            objectName: "fullSection-" + modelData.key
            width: view.width
            spacing: 10

            // Heading with its icon.
            Row {
                visible: section.modelData.key !== "completed"
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: section.modelData.icon
                    size: 20
                    color: section.modelData.colour
                }
                UiText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: section.modelData.title
                    textFormat: Text.PlainText
                    face: Typography.defaultFace("semiBold")
                    size: 17
                }
            }
            // Description: plain words.
            UiText {
                visible: section.modelData.key === "description"
                width: parent.width
                text: section.modelData.text
                textFormat: Text.PlainText
                size: 15
                wrapMode: Text.Wrap
            }
            // Input, output and raw JSON: a code block.
            Rectangle {
                visible: ["input", "output", "raw"].indexOf(section.modelData.key) >= 0
                width: parent.width
                height: visible ? code.implicitHeight + 24 + (more.visible ? more.implicitHeight + 8 : 0) : 0
                radius: 6
                color: Theme.colors.surfaceHigh
                property bool showAll: false
                readonly property var piece: ToolViews.piece(section.modelData.text, showAll)
                SelectableText {
                    id: code
                    objectName: "codeText"
                    x: 12
                    y: 12
                    width: parent.width - 24
                    text: parent.piece.text
                    face: Typography.mono
                    size: 12
                    wrapMode: TextEdit.WrapAnywhere
                }
                // A huge value shows its first lines until the rest is asked for.
                UiText {
                    id: more
                    objectName: "showAllCode"
                    visible: parent.piece.hiddenLines > 0
                    x: 12
                    y: code.y + code.implicitHeight + 8
                    text: ToolViews.moreLinesLabel(parent.piece.hiddenLines)
                    textFormat: Text.PlainText
                    size: 13
                    color: Theme.colors.textLink
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Keys.onReturnPressed: parent.showAll = true
                    Keys.onSpacePressed: parent.showAll = true
                    FocusRing { radius: 4 }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: more.parent.showAll = true }
                }
            }
            // Error: the error box.
            Rectangle {
                visible: section.modelData.key === "error"
                width: parent.width
                height: visible ? errorText.implicitHeight + 24 + (moreError.visible ? moreError.implicitHeight + 8 : 0)
                                : 0
                radius: 6
                color: Theme.colors.box.error.background
                border.color: Theme.colors.box.error.border
                border.width: 1
                property bool showAll: false
                readonly property var piece: ToolViews.piece(visible ? section.modelData.text : "", showAll)
                SelectableText {
                    id: errorText
                    objectName: "errorText"
                    x: 12
                    y: 12
                    width: parent.width - 24
                    text: parent.piece.text
                    size: 13
                    color: Theme.colors.box.error.text
                }
                // A huge error shows its first lines until the rest is asked for.
                UiText {
                    id: moreError
                    objectName: "showAllError"
                    visible: parent.piece.hiddenLines > 0
                    x: 12
                    y: errorText.y + errorText.implicitHeight + 8
                    text: ToolViews.moreLinesLabel(parent.piece.hiddenLines)
                    textFormat: Text.PlainText
                    size: 13
                    color: Theme.colors.textLink
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Keys.onReturnPressed: parent.showAll = true
                    Keys.onSpacePressed: parent.showAll = true
                    FocusRing { radius: 4 }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: moreError.parent.showAll = true }
                }
            }
            // Finished without output.
            Column {
                visible: section.modelData.key === "completed"
                width: parent.width
                topPadding: 24
                spacing: 6
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "tools/ionicons-checkmark-circle"
                    size: 48
                    color: "#34C759"
                }
                UiText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: section.modelData.title
                    textFormat: Text.PlainText
                    face: Typography.defaultFace("semiBold")
                    size: 16
                }
                UiText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: section.modelData.detail
                    textFormat: Text.PlainText
                    size: 14
                    color: Theme.colors.textSecondary
                }
            }
        }
    }
}
