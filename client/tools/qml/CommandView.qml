import QtQuick
import Tandry.Ui
import Tandry.Tools

// A terminal-style block: the prompt and the command, then its output, error output and error, or a note that
// it printed nothing. Given only an output, the output follows the command after a "---" line.
Rectangle {
    id: block

    property string command
    property string prompt: "$"
    // Undefined: not given. Null or text: given (null as nothing).
    property var stdout: undefined
    property var stderr: undefined
    property var error: undefined
    property var output: undefined
    property real maxHeight: 0
    property bool fullWidth: false
    property bool hideEmptyOutput: false
    // Off: long output lines keep their length (the block is then as wide as its widest line).
    property bool wrapOutput: true

    readonly property var lines: ToolViews.commandLines(stdout, stderr, error, output, hideEmptyOutput)
    // A huge output shows its first lines until the rest is asked for.
    property bool showAll: false
    readonly property var stdoutPiece: ToolViews.piece(lines.stdout, showAll)
    readonly property var stderrPiece: ToolViews.piece(lines.stderr, showAll)
    readonly property var errorPiece: ToolViews.piece(lines.error, showAll)
    readonly property int hiddenLines: stdoutPiece.hiddenLines + stderrPiece.hiddenLines + errorPiece.hiddenLines
    readonly property var terminal: Theme.colors.terminal
    // The command wraps under itself; only unwrapped output lines make the block wider.
    readonly property real contentWidth: wrapOutput ? 320 : Math.max(320, outText.implicitWidth, errText.implicitWidth,
                                                                     errorText.implicitWidth)

    implicitWidth: contentWidth + 32
    implicitHeight: maxHeight > 0 ? Math.min(maxHeight, column.implicitHeight + 32) : column.implicitHeight + 32
    radius: 8
    color: terminal.background
    clip: true

    Column {
        id: column
        x: 16
        y: 16
        width: block.width - 32

        Row {
            id: commandRow
            width: parent.width
            spacing: 0
            UiText {
                id: promptText
                text: block.prompt + " "
                textFormat: Text.PlainText
                face: Typography.monoFace("semiBold")
                size: 14
                lineHeight: 20
                lineHeightMode: Text.FixedHeight
                color: block.terminal.prompt
            }
            UiText {
                objectName: "commandText"
                width: parent.width - promptText.width
                text: block.command + block.lines.commandSuffix
                textFormat: Text.PlainText
                face: Typography.mono
                size: 14
                lineHeight: 20
                lineHeightMode: Text.FixedHeight
                wrapMode: Text.WrapAnywhere
                color: block.terminal.command
            }
        }
        UiText {
            id: outText
            objectName: "stdoutText"
            visible: block.lines.stdout !== ""
            width: block.wrapOutput ? parent.width : implicitWidth
            topPadding: 8
            text: block.stdoutPiece.text
            textFormat: Text.PlainText
            face: Typography.mono
            size: 13
            lineHeight: 18
            lineHeightMode: Text.FixedHeight
            wrapMode: block.wrapOutput ? Text.WrapAnywhere : Text.NoWrap
            color: block.terminal.stdout
        }
        UiText {
            id: errText
            objectName: "stderrText"
            visible: block.lines.stderr !== ""
            width: block.wrapOutput ? parent.width : implicitWidth
            topPadding: 8
            text: block.stderrPiece.text
            textFormat: Text.PlainText
            face: Typography.mono
            size: 13
            lineHeight: 18
            lineHeightMode: Text.FixedHeight
            wrapMode: block.wrapOutput ? Text.WrapAnywhere : Text.NoWrap
            color: block.terminal.stderr
        }
        UiText {
            id: errorText
            objectName: "errorText"
            visible: block.lines.error !== ""
            width: block.wrapOutput ? parent.width : implicitWidth
            topPadding: 8
            text: block.errorPiece.text
            textFormat: Text.PlainText
            face: Typography.mono
            size: 13
            lineHeight: 18
            lineHeightMode: Text.FixedHeight
            wrapMode: block.wrapOutput ? Text.WrapAnywhere : Text.NoWrap
            color: block.terminal.error
        }
        UiText {
            objectName: "showAllOutput"
            visible: block.hiddenLines > 0
            topPadding: 8
            text: ToolViews.moreLinesLabel(block.hiddenLines)
            textFormat: Text.PlainText
            face: Typography.mono
            size: 13
            color: block.terminal.prompt
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            Keys.onReturnPressed: block.showAll = true
            Keys.onSpacePressed: block.showAll = true
            FocusRing { radius: 4 }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: block.showAll = true }
        }
        UiText {
            objectName: "emptyOutputText"
            visible: block.lines.emptyOutput !== ""
            width: parent.width
            topPadding: 8
            text: block.lines.emptyOutput
            textFormat: Text.PlainText
            face: Typography.monoFace("italic")
            size: 13
            lineHeight: 18
            lineHeightMode: Text.FixedHeight
            color: block.terminal.emptyOutput
        }
    }
}
