import QtQuick
import Tandry.Ui
import Tandry.Tools
import Tandry.Diff

// One diff of a multi-edit: the first 2,000 lines of each side until the rest is asked for, since a huge
// edit's rows and its diff cost in proportion to its length.
Column {
    id: piece

    property string oldText
    property string newText
    property bool showLineNumbers: false
    property bool showPlusMinusSymbols: false
    property bool wrapLines: false
    property bool showAll: false
    readonly property var oldPiece: ToolViews.linesPiece(oldText, showAll)
    readonly property var newPiece: ToolViews.linesPiece(newText, showAll)
    readonly property int hiddenLines: Math.max(oldPiece.hiddenLines, newPiece.hiddenLines)
    readonly property alias diff: diffView

    DiffView {
        id: diffView
        objectName: "toolDiff"
        width: piece.width
        height: implicitHeight
        oldText: piece.oldPiece.text
        newText: piece.newPiece.text
        showLineNumbers: piece.showLineNumbers
        showPlusMinusSymbols: piece.showPlusMinusSymbols
        wrapLines: piece.wrapLines
    }
    MoreLinesButton {
        objectName: "showAllDiff"
        x: 12
        hiddenLines: piece.hiddenLines
        onPressed: piece.showAll = true
    }
}
