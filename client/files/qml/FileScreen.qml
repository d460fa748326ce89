import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Text
import Tandry.Files
import Tandry.Markdown

// One file of a session: its git diff or its content (/session/<id>/file?path=<base64>).
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: viewer

    color: Theme.colors.background

    FileViewerModel {
        id: viewer
        sync: screen.client ? screen.client.sync : null
        sessionId: screen.routeParams.id || ""
        pathParameter: screen.routeParams.path || ""
        onErrorChanged: if (error !== "") Modal.alert(Translations.t("common.error"), error)
    }

    Item {
        id: column
        width: Math.min(parent.width, Typography.maxWidth)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter

        // Loading
        Column {
            objectName: "loading"
            visible: viewer.loading
            anchors.centerIn: parent
            spacing: 12
            Spinner {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 32
                height: 32
                color: Theme.colors.textSecondary
            }
            UiText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Translations.t("files.loadingFile", { fileName: viewer.fileName })
                textFormat: Text.PlainText
                size: 14
                color: Theme.colors.textSecondary
            }
        }

        // Error
        Column {
            objectName: "errorView"
            visible: !viewer.loading && viewer.error !== ""
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 8
            UiText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Translations.t("common.error")
                face: Typography.header
                size: 18
                color: Theme.colors.textDestructive
            }
            UiText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: viewer.error
                textFormat: Text.PlainText
                size: 15
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
            }
        }

        // Binary
        Column {
            objectName: "binaryView"
            visible: !viewer.loading && viewer.error === "" && viewer.isBinary
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 8
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "octicons/file-binary-24"
                size: 48
                color: Theme.colors.textSecondary
            }
            UiText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Translations.t("files.binaryFile")
                face: Typography.header
                size: 18
            }
            UiText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Translations.t("files.cannotDisplayBinary")
                size: 15
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
            }
            UiText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: viewer.fileName
                textFormat: Text.PlainText
                face: Typography.mono
                size: 13
                color: "#999"
            }
        }

        // The diff or the file
        Item {
            objectName: "contentView"
            visible: !viewer.loading && viewer.error === "" && !viewer.isBinary
            anchors.fill: parent

            Rectangle {
                id: headerBar
                // The bar spans the window; its content keeps to the centred column.
                x: -column.x
                width: screen.width
                height: headerColumn.implicitHeight + 32
                color: Theme.colors.surfaceHigh

                Column {
                    id: headerColumn
                    x: column.x + 16
                    y: 16
                    width: column.width - 32
                    spacing: 12
                    Row {
                        width: parent.width
                        spacing: 8
                        FileIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            fileName: viewer.fileName
                            size: 20
                        }
                        UiText {
                            objectName: "pathText"
                            width: parent.width - 28
                            anchors.verticalCenter: parent.verticalCenter
                            text: viewer.path
                            textFormat: Text.PlainText
                            face: Typography.mono
                            size: 14
                            elide: Text.ElideMiddle
                        }
                    }
                    Row {
                        objectName: "modeToggles"
                        visible: viewer.diff !== ""
                        spacing: 8
                        Repeater {
                            model: [{ mode: "diff", label: Translations.t("files.diff") },
                                    { mode: "file", label: Translations.t("files.file") }]
                            delegate: Rectangle {
                                required property var modelData
                                readonly property bool active: viewer.mode === modelData.mode
                                objectName: "toggle-" + modelData.mode
                                activeFocusOnTab: true
                                Keys.onSpacePressed: viewer.mode = modelData.mode
                                Keys.onReturnPressed: viewer.mode = modelData.mode
                                width: toggleText.implicitWidth + 28
                                height: 30
                                radius: 8
                                color: active ? Theme.colors.textLink : Theme.colors.surface
                                border.width: active ? 0 : 1
                                border.color: Theme.colors.divider
                                Accessible.role: Accessible.Button
                                Accessible.name: modelData.label
                                FocusRing { radius: parent.radius + 3 }
                                UiText {
                                    id: toggleText
                                    anchors.centerIn: parent
                                    text: modelData.label
                                    face: Typography.header
                                    size: 14
                                    color: parent.active ? "#FFFFFF" : Theme.colors.text
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: viewer.mode = modelData.mode
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 1
                    color: Theme.colors.divider
                }
            }

            // Diff text, line by line, each line with the number its hunk gives it. Every row is as wide as
            // the widest line, so its colour goes on however far the list is scrolled sideways.
            FontMetrics { id: diffMetrics; font: Typography.font(Typography.mono, 14) }
            Text {
                id: longestDiffLine
                visible: false
                text: viewer.longestDiffLine
                textFormat: Text.PlainText
                font: Typography.font(Typography.monoFace("semiBold"), 14)
            }
            ListView {
                id: diffList
                objectName: "diffList"
                property bool showLineNumbers: true
                readonly property real gutterWidth: showLineNumbers && viewer.diffNumberWidth > 0
                                                    ? diffMetrics.advanceWidth("0") * viewer.diffNumberWidth + 16 : 0
                // The rows made so far may hold a line wider than the measured one (wide characters).
                property real widestMade: 0
                readonly property real rowWidth: Math.max(width, widestMade,
                                                          gutterWidth + 8 + longestDiffLine.implicitWidth + 16)
                visible: viewer.mode === "diff" && viewer.diff !== ""
                anchors { top: headerBar.bottom; bottom: parent.bottom; left: parent.left; right: parent.right; margins: 16 }
                clip: true
                model: visible ? viewer.diffLines : []
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.HorizontalAndVerticalFlick
                contentWidth: rowWidth
                QQC.ScrollBar.vertical: QQC.ScrollBar {}
                QQC.ScrollBar.horizontal: QQC.ScrollBar {}
                delegate: Rectangle {
                    required property var modelData
                    readonly property string kind: modelData.kind
                    objectName: "diffRow"
                    width: diffList.rowWidth
                    height: 20
                    color: kind === "added" ? Theme.colors.diff.addedBg
                         : kind === "removed" ? Theme.colors.diff.removedBg
                         : kind === "hunk" ? Theme.colors.diff.hunkHeaderBg
                         : Theme.colors.diff.contextBg
                    Component.onCompleted: diffList.widestMade = Math.max(diffList.widestMade,
                                                                          lineText.x + lineText.implicitWidth + 16)
                    // The numbers and the change bar stay at the left edge while the text scrolls under them.
                    Rectangle {
                        x: diffList.contentX - diffList.originX
                        z: 1
                        visible: diffList.gutterWidth > 0
                        width: diffList.gutterWidth
                        height: parent.height
                        color: Theme.colors.diff.lineNumberBg
                        Text {
                            objectName: "lineNumber"
                            x: 8
                            height: 20
                            verticalAlignment: Text.AlignVCenter
                            text: modelData.number
                            textFormat: Text.PlainText
                            font: diffMetrics.font
                            color: Theme.colors.diff.lineNumberText
                        }
                    }
                    Rectangle {
                        x: diffList.contentX - diffList.originX
                        z: 1
                        visible: parent.kind === "added" || parent.kind === "removed"
                        width: 3
                        height: parent.height
                        color: parent.kind === "added" ? Theme.colors.diff.addedBorder : Theme.colors.diff.removedBorder
                    }
                    Text {
                        id: lineText
                        x: diffList.gutterWidth + 8
                        height: 20
                        verticalAlignment: Text.AlignVCenter
                        text: modelData.text
                        textFormat: Text.PlainText
                        font: Typography.font(parent.kind === "hunk" || parent.kind === "fileHeader"
                                                  ? Typography.monoFace("semiBold") : Typography.mono, 14)
                        color: parent.kind === "added" ? Theme.colors.diff.addedText
                             : parent.kind === "removed" ? Theme.colors.diff.removedText
                             : parent.kind === "hunk" ? Theme.colors.diff.hunkHeaderText
                             : parent.kind === "fileHeader" ? Theme.colors.text
                             : Theme.colors.diff.contextText
                    }
                }
            }

            // The file's text, highlighted for the language of its extension.
            Rectangle {
                visible: fileFlick.visible
                anchors.fill: fileFlick
                anchors.margins: -8
                color: Theme.colors.diff.contextBg
                radius: 8
            }
            // Piece by piece (a text item per 200 lines), so that a file of 50,000 lines is laid out and
            // coloured only where it is shown; a selection stays within its piece.
            ListView {
                id: fileFlick
                objectName: "fileView"
                visible: viewer.mode === "file" && viewer.content !== ""
                anchors { top: headerBar.bottom; bottom: parent.bottom; left: parent.left; right: parent.right; margins: 24 }
                clip: true
                model: visible ? viewer.contentPieces : []
                contentWidth: Math.max(width, widestPiece)
                property real widestPiece: 0
                flickableDirection: Flickable.HorizontalAndVerticalFlick
                boundsBehavior: Flickable.StopAtBounds
                QQC.ScrollBar.vertical: QQC.ScrollBar {}
                QQC.ScrollBar.horizontal: QQC.ScrollBar {}
                delegate: TextEdit {
                    id: fileText
                    required property string modelData
                    required property int index
                    objectName: "fileText"
                    text: modelData
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    font: Typography.font(Typography.mono, 14)
                    color: Theme.colors.text
                    selectionColor: Theme.colors.textLink
                    selectedTextColor: "white"
                    onImplicitWidthChanged: fileFlick.widestPiece = Math.max(fileFlick.widestPiece, implicitWidth)

                    SimpleSyntaxHighlighter {
                        textDocument: fileText.textDocument
                        language: viewer.language
                        wholeText: viewer.content
                        firstLine: fileText.index * viewer.linesPerPiece
                        colors: ({
                            syntaxKeyword: Theme.colors.syntaxKeyword, syntaxString: Theme.colors.syntaxString,
                            syntaxNumber: Theme.colors.syntaxNumber, syntaxFunction: Theme.colors.syntaxFunction,
                            syntaxComment: Theme.colors.syntaxComment, syntaxDefault: Theme.colors.syntaxDefault,
                            syntaxBracket1: Theme.colors.syntaxBracket1, syntaxBracket2: Theme.colors.syntaxBracket2,
                            syntaxBracket3: Theme.colors.syntaxBracket3, syntaxBracket4: Theme.colors.syntaxBracket4,
                            syntaxBracket5: Theme.colors.syntaxBracket5
                        })
                    }
                    FixedLineHeight { textDocument: fileText.textDocument; lineHeight: 20 }
                }
            }

            UiText {
                objectName: "emptyNote"
                visible: (viewer.mode === "file" && viewer.content === "") || (viewer.mode === "diff" && viewer.diff === "")
                anchors { top: headerBar.bottom; topMargin: 32; horizontalCenter: parent.horizontalCenter }
                text: viewer.mode === "file" ? Translations.t("files.fileEmpty") : Translations.t("files.noChanges")
                face: Typography.defaultFace("italic")
                size: 15
                color: Theme.colors.textSecondary
            }
        }
    }
}
