import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Tools
import Tandry.Text
import Tandry.Diff
import Tandry.Markdown

// A MultiEdit call on the message screen: each edit under "Edit i of n", with a "Replace All" badge where it
// replaced every match, numbered and marked, the edits divided by thin lines.
Column {
    id: view

    property var tool: ({})
    property var metadata: null
    property var messages: []
    property var client: null
    readonly property var content: ToolViews.content("MultiEditViewFull", tool, metadata, messages)
    readonly property var edits: content.edits || []
    readonly property bool wrapLines: client && client.storage ? client.storage.settings.wrapLinesInDiffs === true
                                                               : false

    FontMetrics { id: mono; font: Typography.font(Typography.mono, 13) }
    readonly property real rowsWidth: {
        let longest = 0
        for (const edit of edits)
            longest = Math.max(longest, ToolViews.longestLine(edit.oldText, edit.newText))
        return longest * mono.averageCharacterWidth + mono.averageCharacterWidth * 7 + 40
    }

    Flickable {
        id: scroller
        visible: view.edits.length > 0
        width: view.width
        height: visible ? column.implicitHeight + (bar.needed ? 8 : 0) : 0
        contentWidth: column.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: bar.needed
        clip: true
        QQC.ScrollBar.horizontal: HScrollBar { id: bar; needed: scroller.contentWidth > scroller.width + 1 }

        Column {
            id: column
            width: view.wrapLines ? scroller.width : Math.max(scroller.width, view.rowsWidth)
            Repeater {
                model: view.edits
                Column {
                    required property var modelData
                    required property int index
                    width: column.width
                    spacing: 8
                    Item {
                        visible: index > 0
                        width: parent.width
                        height: 33
                        Rectangle { y: 16; width: parent.width; height: 1; color: "#E5E5EA"; opacity: Theme.dark ? 0.25 : 1 }
                    }
                    Row {
                        spacing: 8
                        UiText {
                            objectName: "editHeading"
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.heading
                            textFormat: Text.PlainText
                            face: Typography.defaultFace("semiBold")
                            size: 14
                            color: "#5856D6"
                        }
                        Rectangle {
                            visible: modelData.replaceAll
                            anchors.verticalCenter: parent.verticalCenter
                            width: badge.implicitWidth + 16
                            height: badge.implicitHeight + 4
                            radius: 12
                            color: "#5856D6"
                            UiText {
                                id: badge
                                objectName: "replaceAllBadge"
                                anchors.centerIn: parent
                                text: Translations.t("tools.multiEdit.replaceAll")
                                face: Typography.defaultFace("semiBold")
                                size: 12
                                color: "#FFFFFF"
                            }
                        }
                    }
                    DiffPiece {
                        width: parent.width
                        oldText: modelData.oldText
                        newText: modelData.newText
                        showLineNumbers: true
                        showPlusMinusSymbols: true
                        wrapLines: view.wrapLines
                    }
                }
            }
        }
    }
}
