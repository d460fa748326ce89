import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Markdown

// A fenced code block: highlighted, scrolling sideways when it has a language (wrapping otherwise), with a copy
// mark at the top right. A block of thousands of lines is drawn as pieces of it, one under the other: the
// first has the top of the box, its label and the copy mark (which copies the whole code), the last the
// bottom and the scroll bar; they scroll sideways together. A piece is highlighted alone, told which
// brackets the code before it leaves open.
Item {
    id: block

    property string code
    property string language
    // "" for a whole block; a piece's: "first", "middle" or "last".
    property string part: ""
    property string openBrackets: ""
    property int widestLine: 0
    // A piece's copy mark: the whole code, read when pressed.
    property var wholeCode: null
    property int blockIndex: -1
    property var scrollHost: null

    readonly property bool scrolls: language !== ""
    readonly property bool opens: part === "" || part === "first"
    readonly property bool closes: part === "" || part === "last"
    readonly property var syntaxColors: ({
        syntaxKeyword: Theme.colors.syntaxKeyword, syntaxString: Theme.colors.syntaxString,
        syntaxNumber: Theme.colors.syntaxNumber, syntaxFunction: Theme.colors.syntaxFunction,
        syntaxComment: Theme.colors.syntaxComment, syntaxDefault: Theme.colors.syntaxDefault,
        syntaxBracket1: Theme.colors.syntaxBracket1, syntaxBracket2: Theme.colors.syntaxBracket2,
        syntaxBracket3: Theme.colors.syntaxBracket3, syntaxBracket4: Theme.colors.syntaxBracket4,
        syntaxBracket5: Theme.colors.syntaxBracket5
    })

    implicitHeight: box.height + (opens ? 8 : 0) + (closes ? 8 : 0)

    // The whole block's widest line, for pieces that scroll together: all as wide as the widest of them.
    FontMetrics { id: mono; font: codeText.font }

    Rectangle {
        id: box
        y: block.opens ? 8 : 0
        width: parent.width
        height: column.height
        radius: 8
        color: Theme.colors.surfaceHighest

        // The corners between two pieces are square.
        Rectangle {
            visible: !block.opens
            width: parent.width
            height: parent.radius
            color: parent.color
        }
        Rectangle {
            visible: !block.closes
            y: parent.height - height
            width: parent.width
            height: parent.radius
            color: parent.color
        }

        Column {
            id: column
            width: parent.width

            UiText {
                visible: block.opens && block.language !== ""
                leftPadding: 16
                topPadding: 12
                width: parent.width - 44
                text: block.language
                textFormat: Text.PlainText
                face: Typography.mono
                size: 12
                color: Theme.colors.textSecondary
                elide: Text.ElideRight
            }

            Flickable {
                id: scroller
                width: parent.width
                height: codeText.height + (bar.needed ? 10 : 0)
                contentWidth: block.scrolls
                              ? Math.max(width, codeText.implicitWidth,
                                         block.part === "" ? 0 : block.widestLine * mono.averageCharacterWidth + 60)
                              : width
                contentHeight: codeText.height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: block.scrolls && contentWidth > width
                clip: true
                QQC.ScrollBar.horizontal: HScrollBar {
                    id: bar
                    needed: scroller.interactive && block.closes
                    leftPadding: 12
                    rightPadding: 12
                    bottomPadding: 4
                    height: 10
                }

                property bool following: false
                onContentXChanged: {
                    if (!following && block.part !== "" && block.scrollHost)
                        block.scrollHost.codeScrolled(block.blockIndex, contentX)
                }
                function follow(x) {
                    following = true
                    contentX = Math.max(0, Math.min(x, contentWidth - width))
                    following = false
                }
                Component.onCompleted: {
                    const x = block.part !== "" && block.scrollHost ? block.scrollHost.codeOffsets[block.blockIndex] : 0
                    if (x > 0)
                        follow(x)
                }
                Connections {
                    target: block.part !== "" ? block.scrollHost : null
                    function onCodeScrolled(index, x) {
                        if (index === block.blockIndex && Math.abs(scroller.contentX - x) > 0.5)
                            scroller.follow(x)
                    }
                }

                TextEdit {
                    id: codeText
                    width: block.scrolls ? Math.max(implicitWidth, scroller.width) : scroller.width
                    leftPadding: 16
                    rightPadding: 44
                    topPadding: !block.opens ? 0 : block.language !== "" ? 8 : 16
                    bottomPadding: block.closes ? 16 : 0
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: block.scrolls ? TextEdit.NoWrap : TextEdit.Wrap
                    text: block.code
                    color: Theme.colors.syntaxDefault
                    selectionColor: Theme.colors.textLink
                    selectedTextColor: "white"
                    font: Typography.font(Typography.mono, 14)

                    SimpleSyntaxHighlighter {
                        textDocument: codeText.textDocument
                        language: block.language
                        colors: block.syntaxColors
                        openBrackets: block.openBrackets
                    }
                    FixedLineHeight { textDocument: codeText.textDocument; lineHeight: 20 }
                }
            }
        }

        CopyButton {
            objectName: "codeCopy"
            visible: block.opens
            anchors { top: parent.top; right: parent.right; margins: 8 }
            text: block.code
            textOf: block.part === "" ? null : block.wholeCode
        }
    }
}
