import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Markdown

// A fenced code block: highlighted, scrolling sideways when it has a language (wrapping otherwise), with a copy
// mark at the top right.
Item {
    id: block

    property string code
    property string language

    readonly property bool scrolls: language !== ""
    readonly property var syntaxColors: ({
        syntaxKeyword: Theme.colors.syntaxKeyword, syntaxString: Theme.colors.syntaxString,
        syntaxNumber: Theme.colors.syntaxNumber, syntaxFunction: Theme.colors.syntaxFunction,
        syntaxComment: Theme.colors.syntaxComment, syntaxDefault: Theme.colors.syntaxDefault,
        syntaxBracket1: Theme.colors.syntaxBracket1, syntaxBracket2: Theme.colors.syntaxBracket2,
        syntaxBracket3: Theme.colors.syntaxBracket3, syntaxBracket4: Theme.colors.syntaxBracket4,
        syntaxBracket5: Theme.colors.syntaxBracket5
    })

    implicitHeight: box.height + 16

    Rectangle {
        id: box
        y: 8
        width: parent.width
        height: column.height
        radius: 8
        color: Theme.colors.surfaceHighest

        Column {
            id: column
            width: parent.width

            UiText {
                visible: block.language !== ""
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
                height: codeText.height + (interactive ? 10 : 0)
                contentWidth: block.scrolls ? Math.max(width, codeText.implicitWidth) : width
                contentHeight: codeText.height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: block.scrolls && contentWidth > width
                clip: true
                QQC.ScrollBar.horizontal: HScrollBar {
                    needed: scroller.interactive
                    leftPadding: 12
                    rightPadding: 12
                    bottomPadding: 4
                    height: 10
                }

                TextEdit {
                    id: codeText
                    width: block.scrolls ? Math.max(implicitWidth, scroller.width) : scroller.width
                    leftPadding: 16
                    rightPadding: 44
                    topPadding: block.language !== "" ? 8 : 16
                    bottomPadding: 16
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
                    }
                    FixedLineHeight { textDocument: codeText.textDocument; lineHeight: 20 }
                }
            }
        }

        CopyButton {
            objectName: "codeCopy"
            anchors { top: parent.top; right: parent.right; margins: 8 }
            text: block.code
        }
    }
}
