import QtQuick
import Tandry.Ui
import Tandry.Markdown
import Tandry.Cards

// One item of a session's message list: the user's bubble, the agent's text, an agent event or a tool card.
Item {
    id: view

    property var message: null
    property var metadata: null
    property string sessionId
    property var client: null
    // The read-aloud button, while the program's voice read-out has its service key.
    property bool readAloudAvailable: client && client.voice ? client.voice.readAloudAvailable === true : false

    // The text when it is one plain paragraph, as the chat's rows give it: drawn without the markdown blocks.
    property var plainBody: null

    readonly property string kind: message ? message.kind || "" : ""
    readonly property int contentWidth: Math.min(width, Typography.maxWidth)

    implicitWidth: 600
    implicitHeight: card.item ? card.item.implicitHeight : 0

    CardFiles { id: files }

    function sendOption(title) {
        CardText.sendOption(client ? client.sync : null, sessionId, title)
    }

    // A user's pictures and files, from the store when the bubble is drawn; a map made by hand may carry them.
    readonly property var userAttachments: kind !== "user-text" ? ({ images: [], files: [] })
        : message.images || message.files ? ({ images: message.images || [], files: message.files || [] })
        : message.imageCount > 0 || (message.fileNames || []).length > 0
            ? files.attachments(client ? client.sync : null, sessionId, message.id || "")
            : ({ images: [], files: [] })

    function openFile(file) {
        const url = files.writeAttachment(file.mimeType || "", file.data || "")
        if (url !== "")
            Qt.openUrlExternally(url)
    }

    Loader {
        id: card
        width: view.contentWidth
        anchors.horizontalCenter: parent.horizontalCenter
        sourceComponent: view.kind === "user-text" ? userCard
                       : view.kind === "agent-text" ? agentCard
                       : view.kind === "agent-event" ? eventCard
                       : view.kind === "tool-call" && view.message.tool ? toolCard : null
    }

    Component {
        id: userCard
        Item {
            implicitHeight: bubble.height + 12 + (unsent.shown ? unsent.height + 4 : 0)
            // A message still on this device only says so under its bubble, with a way to send it again.
            UnsentMark {
                id: unsent
                anchors.top: bubble.bottom
                anchors.topMargin: 4
                anchors.right: parent.right
                anchors.rightMargin: 16
                sync: view.client && view.client.sync ? view.client.sync : null
                sessionId: view.sessionId
                messageId: view.message.id || ""
            }
            Rectangle {
                id: bubble
                readonly property int maxWidth: Math.max(120, Math.min(parent.width - 32, parent.width * 0.85))
                // As wide as the text's longest line (measured on the source, a little wider than the drawn
                // text), or the whole bubble for blocks that need room: code, tables.
                readonly property bool wideBlocks: /(^|\n)\s*(```|\|)/.test(markdown.markdown_text)
                readonly property int innerWidth: Math.min(maxWidth - 24,
                    Math.max(wideBlocks || (measured !== null && measured.hiddenLines > 0) ? maxWidth : Math.ceil(measure.implicitWidth) + 2,
                             attachments.implicitWidth, 1))
                anchors.right: parent.right
                anchors.rightMargin: 16
                width: innerWidth + 24
                // The text's own block padding already spaces it from the bubble's edges.
                height: content.implicitHeight + (markdown.visible ? 4 : 10)
                radius: 12
                color: Theme.colors.userMessageBackground

                // Only the first lines are measured: a longer text fills the bubble anyway, and laying out
                // megabytes to learn a width would hold up the window.
                // A plain paragraph is short and one line of source: it is measured whole.
                readonly property var measured: typeof view.plainBody === "string" ? null
                                                : CardText.head(markdown.markdown_text, 200, 20000)
                UiText {
                    id: measure
                    visible: false
                    text: bubble.measured !== null ? bubble.measured.text : markdown.markdown_text
                    textFormat: Text.PlainText
                    size: 16
                }

                Column {
                    id: content
                    x: 12
                    y: 2
                    width: bubble.innerWidth
                    spacing: 8
                    topPadding: attachments.implicitHeight > 0 ? 8 : 0

                    // Pictures and files, made only for a message that has some.
                    Loader {
                        id: attachments
                        active: view.userAttachments.images.length > 0 || view.userAttachments.files.length > 0
                        visible: active
                        sourceComponent: Column {
                            spacing: 8
                            Repeater {
                                model: view.userAttachments.images
                                delegate: Image {
                                    required property var modelData
                                    readonly property string address: "data:" + modelData.mimeType + ";base64," + modelData.data
                                    width: Math.min(240, bubble.maxWidth - 24)
                                    height: width
                                    source: address
                                    fillMode: Image.PreserveAspectCrop
                                    asynchronous: true
                                    PressArea {
                                        name: "Open the image"
                                        tip: true
                                        onActivated: ImageViewer.open(parent.address)
                                    }
                                }
                            }
                            Repeater {
                                model: view.userAttachments.files
                                delegate: Rectangle {
                                    id: chip
                                    required property var modelData
                                    implicitWidth: Math.min(chipRow.implicitWidth + 24, bubble.maxWidth - 24)
                                    width: implicitWidth
                                    height: 40
                                    radius: 10
                                    color: Theme.colors.surfaceHigh
                                    activeFocusOnTab: true
                                    Accessible.role: Accessible.Button
                                    Accessible.name: modelData.name
                                    Keys.onReturnPressed: view.openFile(modelData)
                                    Keys.onSpacePressed: view.openFile(modelData)
                                    FocusRing { radius: 13 }
                                    Row {
                                        id: chipRow
                                        x: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 8
                                        Icon { name: "ionicons/attach-outline"; size: 18; color: Theme.colors.text; anchors.verticalCenter: parent.verticalCenter }
                                        UiText {
                                            width: Math.min(implicitWidth, bubble.maxWidth - 24 - 24 - 52)
                                            text: chip.modelData.name
                                            textFormat: Text.PlainText
                                            size: 14
                                            weight: Font.DemiBold
                                            elide: Text.ElideMiddle
                                            maximumLineCount: 1
                                            anchors.verticalCenter: parent.verticalCenter
                                        }
                                        Icon { name: "ionicons/open-outline"; size: 16; color: Theme.colors.textSecondary; anchors.verticalCenter: parent.verticalCenter }
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: view.openFile(chip.modelData)
                                    }
                                }
                            }
                        }
                    }

                    MessageText {
                        id: markdown
                        visible: markdown_text !== ""
                        readonly property string markdown_text: view.message.displayText !== undefined
                                                                ? view.message.displayText : (view.message.text || "")
                        width: bubble.innerWidth
                        markdown: markdown_text
                        plainBody: view.plainBody
                        linkColor: Theme.colors.userMessageText
                        onOptionPressed: (title) => view.sendOption(title)
                        onImagePressed: (src) => ImageViewer.open(src)
                    }
                }
            }
        }
    }

    Component {
        id: agentCard
        Column {
            leftPadding: 16
            bottomPadding: 12
            spacing: 4
            MessageText {
                width: parent.width - 32
                markdown: view.message.text || ""
                plainBody: view.plainBody
                onOptionPressed: (title) => view.sendOption(title)
                onImagePressed: (src) => ImageViewer.open(src)
            }
            Loader {
                active: view.readAloudAvailable
                visible: active
                sourceComponent: IconButton {
                    objectName: "readAloudButton"
                    icon: "ionicons/volume-medium-outline"
                    name: "Read aloud"
                    iconSize: 18
                    color: "#8E8E93"
                    onClicked: view.client.voice.readAloud(view.message.text || "", view.message.id || "",
                                                           view.sessionId)
                }
            }
        }
    }

    Component {
        id: eventCard
        // Padded rather than placed in an item of its own: a row is made of as few items as it can be.
        UiText {
            topPadding: 8
            bottomPadding: 8
            leftPadding: 16
            rightPadding: 16
            horizontalAlignment: Text.AlignHCenter
            text: CardText.eventText(view.message.event || ({}))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            size: 14
            color: Theme.colors.agentEventText
        }
    }

    Component {
        id: toolCard
        ToolView {
            sideInset: 8
            tool: view.message.tool
            messages: view.message.children || []
            metadata: view.metadata
            sessionId: view.sessionId
            messageId: view.message.id || ""
            client: view.client
        }
    }
}
