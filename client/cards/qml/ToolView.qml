import QtQuick
import Tandry.Ui
import Tandry.Text
import Tandry.Cards

// A tool call's card: the header (icon, title, status, subtitle, elapsed time, state mark), the tool's own
// view or the generic input and output, then the permission prompt.
Item {
    id: toolView

    property var tool: ({})
    property var metadata: null
    property var messages: [] // the sub-agent's messages
    property string sessionId
    property string messageId
    property var client: null
    // When set, a press on the header emits pressed() instead of opening the message screen.
    property bool handlesPress: false
    signal pressed()

    readonly property var card: cardModel.card
    readonly property bool minimal: card.minimal === true
    readonly property bool tappable: handlesPress || (sessionId !== "" && messageId !== "" && client !== null
                                                      && client.navigator !== undefined && client.navigator !== null)
    readonly property string toolBodyUrl: "qrc:/qt/qml/Tandry/Tools/ToolBody.qml"
    readonly property bool specialised: bodyLoader.item !== null && bodyLoader.item.handled === true
    property double now: Date.now()
    readonly property bool awaitingConsent: footer.visible && tool && tool.permission
                                            && tool.permission.status === "pending"

    implicitWidth: 400
    implicitHeight: frame.height + 8

    ToolCardModel {
        id: cardModel
        tool: toolView.tool || ({})
        metadata: toolView.metadata
        children: toolView.messages || []
    }

    Timer {
        interval: 1000
        repeat: true
        running: toolView.card.showElapsed === true
        triggeredOnStart: true
        onTriggered: toolView.now = Date.now()
    }

    function open() {
        if (handlesPress)
            pressed()
        else if (tappable)
            client.navigator.push("/session/" + sessionId + "/message/" + messageId)
    }

    Rectangle {
        id: frame
        y: 4
        width: toolView.width
        height: column.implicitHeight
        radius: 8
        color: Theme.colors.surfaceHigh
        clip: true

        // The outline, over the header and body; a request for consent stands out from the calls around it.
        Rectangle {
            anchors.fill: parent
            z: 1
            radius: 8
            color: "transparent"
            border.width: toolView.awaitingConsent ? 2 : 1
            border.color: toolView.awaitingConsent ? Theme.colors.permissionButton.allowAll.background
                                                   : Theme.colors.divider
        }

        Column {
            id: column
            width: parent.width

            // Header
            Rectangle {
                id: header
                width: parent.width
                height: headerRow.implicitHeight + 24
                color: headerArea.containsMouse && toolView.tappable ? Theme.colors.surfacePressed
                                                                    : Theme.colors.surfaceHighest
                radius: 8
                // Square lower corners while a body or prompt follows.
                Rectangle {
                    visible: !toolView.minimal || footer.visible
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 8
                    color: parent.color
                }

                MouseArea {
                    id: headerArea
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: toolView.tappable
                    cursorShape: toolView.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: toolView.open()
                }

                Row {
                    id: headerRow
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 10

                    Item {
                        width: 24
                        height: 24
                        anchors.verticalCenter: parent.verticalCenter
                        Icon {
                            anchors.centerIn: parent
                            name: toolView.card.icon || ""
                            size: 18
                            color: toolView.card.iconIsKnown ? Theme.colors.text : Theme.colors.textSecondary
                        }
                    }

                    Column {
                        id: titles
                        width: headerRow.width - 34 - trailing.width - (trailing.width > 0 ? 10 : 0)
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        // The title, then the status after a blank in a lighter hand; the title gives way first.
                        Item {
                            width: parent.width
                            height: titleText.implicitHeight
                            UiText {
                                id: titleText
                                objectName: "toolTitle"
                                width: Math.min(implicitWidth, parent.width - (statusText.visible
                                    ? Math.min(statusText.implicitWidth, parent.width / 2) + 5 : 0))
                                text: toolView.card.title || ""
                                textFormat: Text.PlainText
                                size: 14
                                weight: Font.Medium
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            UiText {
                                id: statusText
                                objectName: "toolStatus"
                                visible: text !== ""
                                x: titleText.width + 5
                                width: parent.width - x
                                anchors.baseline: titleText.baseline
                                text: toolView.card.status || ""
                                textFormat: Text.PlainText
                                size: 15
                                weight: Font.Normal
                                opacity: 0.3
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        UiText {
                            visible: text !== ""
                            width: parent.width
                            text: toolView.card.subtitle || ""
                            textFormat: Text.PlainText
                            size: 13
                            color: Theme.colors.textSecondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }

                    Row {
                        id: trailing
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        UiText {
                            visible: toolView.card.showElapsed === true
                            anchors.verticalCenter: parent.verticalCenter
                            text: cardModel.elapsedText(toolView.tool ? toolView.tool.createdAt : 0, toolView.now)
                            face: Typography.mono
                            size: 13
                            color: Theme.colors.textSecondary
                        }
                        Spinner {
                            visible: toolView.card.mark === "spinner"
                            running: visible
                            width: 20
                            height: 20
                            scale: 0.8
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Icon {
                            visible: toolView.card.mark === "removed" || toolView.card.mark === "alert"
                            anchors.verticalCenter: parent.verticalCenter
                            name: toolView.card.mark === "alert" ? "ionicons/alert-circle" : "ionicons/remove-circle-outline"
                            size: 20
                            color: toolView.card.mark === "alert" ? Theme.colors.warning : Theme.colors.textSecondary
                        }
                    }
                }
            }

            // Body
            Column {
                id: body
                visible: !toolView.minimal
                x: 12
                width: parent.width - 24
                topPadding: 8
                bottomPadding: 4

                Loader {
                    id: bodyLoader
                    objectName: "toolBodyLoader"
                    width: parent.width
                    active: !toolView.minimal && CardText.hasResource(toolView.toolBodyUrl)
                    visible: toolView.specialised
                    onActiveChanged: toolView.loadBody()
                    Component.onCompleted: toolView.loadBody()
                }

                ToolSection {
                    width: parent.width
                    visible: !toolView.specialised && !toolView.card.genericErrorOnly && toolView.card.inputText !== ""
                    title: Translations.t("toolView.input")
                    CodeView { width: parent.width; code: toolView.card.inputText || "" }
                }

                Flow {
                    width: parent.width
                    spacing: 8
                    bottomPadding: visible ? 12 : 0
                    visible: (toolView.card.resultImages || []).length > 0
                             && (toolView.specialised || !toolView.card.genericErrorOnly)
                    Repeater {
                        model: toolView.card.resultImages || []
                        delegate: Image {
                            required property string modelData
                            width: Math.min(240, body.width)
                            height: width
                            source: modelData
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: ImageViewer.open(parent.modelData)
                            }
                        }
                    }
                }

                ToolSection {
                    width: parent.width
                    visible: !toolView.specialised && toolView.card.showOutput === true
                    title: Translations.t("toolView.output")
                    CodeView { width: parent.width; code: toolView.card.outputText || "" }
                }

                Item {
                    width: parent.width
                    visible: toolView.specialised ? toolView.card.errorAfterView === true
                                                  : toolView.card.genericErrorOnly === true
                    height: visible ? errorBox.height + 12 : 0
                    ToolError { id: errorBox; width: parent.width; message: toolView.card.errorText || "" }
                }
            }

            PermissionFooter {
                id: footer
                width: parent.width
                visible: toolView.card.hasPermission === true && toolView.sessionId !== "" && canAnswer
                permission: toolView.tool && toolView.tool.permission ? toolView.tool.permission : ({})
                sessionId: toolView.sessionId
                toolName: toolView.tool ? toolView.tool.name : ""
                toolInput: toolView.tool ? toolView.tool.input : null
                metadata: toolView.metadata
                client: toolView.client
            }
        }
    }

    function loadBody() {
        if (!bodyLoader.active)
            return
        bodyLoader.setSource(toolBodyUrl, {
            tool: Qt.binding(() => toolView.tool),
            metadata: Qt.binding(() => toolView.metadata),
            sessionId: Qt.binding(() => toolView.sessionId),
            messageId: Qt.binding(() => toolView.messageId),
            children: Qt.binding(() => toolView.messages || []),
            client: Qt.binding(() => toolView.client),
            fullView: false
        })
    }
}
