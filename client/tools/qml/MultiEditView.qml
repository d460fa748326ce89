import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Tools
import Tandry.Diff
import Tandry.Markdown

// A MultiEdit call in its card: one diff per edit, 8 points apart; unwrapped, the column scrolls sideways.
Column {
    id: view

    property var tool: ({})
    property var metadata: null
    property var messages: []
    property var client: null
    readonly property var content: ToolViews.content("MultiEditView", tool, metadata, messages)
    readonly property var edits: content.edits || []
    readonly property var settings: client && client.storage ? client.storage.settings : ({})
    readonly property bool settingOn: settings.showLineNumbersInToolViews === true
    readonly property bool wrapLines: settings.wrapLinesInDiffs === true

    FontMetrics { id: mono; font: Typography.font(Typography.mono, 13) }
    readonly property real rowsWidth: {
        let longest = 0
        for (const edit of edits)
            longest = Math.max(longest, ToolViews.longestLine(edit.oldText, edit.newText))
        return longest * mono.averageCharacterWidth + (settingOn ? mono.averageCharacterWidth * 7 + 8 : 0) + 32
    }

    ToolSectionView {
        visible: view.edits.length > 0
        fullWidth: true
        Flickable {
            id: scroller
            width: parent.width
            height: diffs.implicitHeight + (bar.needed ? 8 : 0)
            contentWidth: diffs.width
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: bar.needed
            clip: true
            QQC.ScrollBar.horizontal: HScrollBar { id: bar; needed: scroller.contentWidth > scroller.width + 1 }

            Column {
                id: diffs
                width: view.wrapLines ? scroller.width : Math.max(scroller.width, view.rowsWidth)
                spacing: 8
                Repeater {
                    model: view.edits
                    DiffPiece {
                        required property var modelData
                        width: diffs.width
                        oldText: modelData.oldText
                        newText: modelData.newText
                        showLineNumbers: view.settingOn
                        showPlusMinusSymbols: view.settingOn
                        wrapLines: view.wrapLines
                    }
                }
            }
        }
    }
}
