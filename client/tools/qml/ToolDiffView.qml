import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Tools
import Tandry.Diff
import Tandry.Markdown

// A diff of two texts inside a tool view. It follows the synced setting wrapLinesInDiffs: unwrapped, it keeps
// its long rows and scrolls sideways with a visible bar.
Item {
    id: root

    property string oldText
    property string newText
    property var style: ({})
    property bool showLineNumbers: false
    property bool showPlusMinusSymbols: false
    property var client: null
    readonly property bool wrapLines: client && client.storage ? client.storage.settings.wrapLinesInDiffs === true
                                                                : false
    readonly property alias diff: diffView
    // A huge file shows the diff of its first lines until the rest is asked for: every row is an item.
    property bool showAll: false
    readonly property var oldPiece: ToolViews.linesPiece(oldText, showAll)
    readonly property var newPiece: ToolViews.linesPiece(newText, showAll)
    readonly property int hiddenLines: Math.max(oldPiece.hiddenLines, newPiece.hiddenLines)

    implicitHeight: scroller.height + (more.visible ? more.height : 0)
    width: parent ? parent.width : implicitWidth

    FontMetrics { id: mono; font: Typography.font(Typography.mono, 13) }

    // The widest row: the longest line, its number and mark, and the row's padding.
    readonly property real rowsWidth: ToolViews.longestLine(oldPiece.text, newPiece.text) * mono.averageCharacterWidth
                                      + (showLineNumbers ? mono.averageCharacterWidth * 5 + 8 : 0)
                                      + (showPlusMinusSymbols ? mono.averageCharacterWidth * 2 : 0) + 32

    Flickable {
        id: scroller
        width: parent.width
        height: diffView.implicitHeight + (bar.needed ? 8 : 0)
        contentWidth: diffView.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: bar.needed
        clip: true
        QQC.ScrollBar.horizontal: HScrollBar { id: bar; needed: scroller.contentWidth > scroller.width + 1 }

        DiffView {
            id: diffView
            objectName: "toolDiff"
            width: root.wrapLines ? root.width : Math.max(root.width, root.rowsWidth)
            height: implicitHeight
            oldText: root.oldPiece.text
            newText: root.newPiece.text
            showLineNumbers: root.showLineNumbers
            showPlusMinusSymbols: root.showPlusMinusSymbols
            wrapLines: root.wrapLines
            style: root.style
        }
    }
    MoreLinesButton {
        id: more
        objectName: "showAllDiff"
        y: scroller.height
        x: 12
        hiddenLines: root.hiddenLines
        onPressed: root.showAll = true
    }
}
