import QtQuick
import Tandry.Ui
import Tandry.Text
import Tandry.Cards
import Tandry.Tools as Tools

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
    // The card's distance from each side of the view, so that a list's row needs no item to place it.
    property real sideInset: 0
    // When set, a press on the header emits pressed() instead of opening the message screen.
    property bool handlesPress: false
    signal pressed()

    readonly property var card: cardModel.card
    readonly property bool minimal: card.minimal === true
    readonly property bool tappable: handlesPress || (sessionId !== "" && messageId !== "" && client !== null
                                                      && client.navigator !== undefined && client.navigator !== null)
    readonly property bool specialised: bodyPart.item !== null && bodyPart.item.specialised === true
    property double now: Date.now()
    // The prompt is made only for a call that has a permission, and shown only to those who may answer it.
    readonly property bool footerShown: footerPart.item !== null && footerPart.item.canAnswer
    // Outlined while its buttons can answer, whatever mark the call's state gives it.
    readonly property bool awaitingConsent: footerShown && tool !== null && tool !== undefined && !!tool.permission
                                            && tool.permission.status === "pending"

    // The attention colour of a call that waits for an answer, as the session's status uses it.
    readonly property color attentionColour: "#FF9500"

    implicitWidth: 400
    implicitHeight: frame.height + 8

    ToolCardModel {
        id: cardModel
        tool: toolView.tool || ({})
        metadata: toolView.metadata
        children: toolView.messages || []
    }

    // The elapsed time's clock: each second in step with every other clock and spinner, so that they share
    // one frame; stopped while the card is out of sight.
    MotionTicker {
        running: toolView.card.showElapsed === true
        interval: 1000
        steps: 60
        onStepChanged: toolView.now = Date.now()
        onTickingChanged: if (ticking) toolView.now = Date.now()
    }

    function open() {
        if (handlesPress)
            pressed()
        else if (tappable)
            client.navigator.push("/session/" + sessionId + "/message/" + messageId)
    }

    Rectangle {
        id: frame
        x: toolView.sideInset
        y: 4
        width: toolView.width - 2 * toolView.sideInset
        height: column.implicitHeight
        radius: 8
        color: Theme.colors.surfaceHigh
        // A header alone stays within the frame: only a body or a prompt can reach past it.
        clip: !toolView.minimal || footerPart.active

        // The outline, over the header and body; a request for consent stands out from the calls around it, in
        // the colour of its "permission required" mark, so that it is not taken for the keyboard's focus ring.
        Rectangle {
            anchors.fill: parent
            z: 1
            radius: 8
            color: "transparent"
            border.width: toolView.awaitingConsent ? 2 : 1
            border.color: toolView.awaitingConsent ? Theme.colors.box.warning.border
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
                color: headerArea.hovered && toolView.tappable ? Theme.colors.surfacePressed
                                                                    : Theme.colors.surfaceHighest
                radius: 8
                // Square lower corners while a body or prompt follows.
                Rectangle {
                    visible: !toolView.minimal || toolView.footerShown
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 8
                    color: parent.color
                }

                PressArea {
                    id: headerArea
                    enabled: toolView.tappable
                    name: toolView.card.title || ""
                    onActivated: toolView.open()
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

                    // Only the mark in use is made: most cards of a long session show none.
                    Row {
                        id: trailing
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        UiText {
                            visible: toolView.card.showElapsed === true
                            anchors.verticalCenter: parent.verticalCenter
                            text: visible ? cardModel.elapsedText(toolView.tool ? toolView.tool.createdAt : 0, toolView.now)
                                          : ""
                            face: Typography.mono
                            size: 13
                            color: Theme.colors.textSecondary
                        }
                        Loader {
                            anchors.verticalCenter: parent.verticalCenter
                            active: toolView.card.mark !== undefined && toolView.card.mark !== "none"
                            sourceComponent: toolView.card.mark === "spinner" ? spinnerMark
                                           : toolView.card.mark === "waiting" ? waitingMark : iconMark
                        }
                    }
                }
            }

            // Body, made only for a card that shows one.
            Loader {
                id: bodyPart
                x: 12
                width: parent.width - 24
                active: !toolView.minimal
                visible: active
                sourceComponent: bodyComponent
            }

            Loader {
                id: footerPart
                width: parent.width
                active: toolView.card.hasPermission === true && toolView.sessionId !== ""
                visible: toolView.footerShown
                sourceComponent: PermissionFooter {
                    id: footer
                    width: footerPart.width
                    visible: canAnswer
                    permission: toolView.tool && toolView.tool.permission ? toolView.tool.permission : ({})
                    sessionId: toolView.sessionId
                    toolName: toolView.tool ? toolView.tool.name : ""
                    toolInput: toolView.tool ? toolView.tool.input : null
                    metadata: toolView.metadata
                    client: toolView.client
                }
            }
        }
    }

    Component {
        id: spinnerMark
        Spinner {
            width: 20
            height: 20
            scale: 0.8
        }
    }
    // Waiting for the user's consent: the call has not started, so no spinner and no clock.
    Component {
        id: waitingMark
        Row {
            objectName: "waitingMark"
            spacing: 6
            StatusDot {
                anchors.verticalCenter: parent.verticalCenter
                size: 8
                isPulsing: true
                color: toolView.attentionColour
            }
            UiText {
                anchors.verticalCenter: parent.verticalCenter
                text: Translations.t("status.permissionRequired")
                textFormat: Text.PlainText
                size: 13
                color: toolView.attentionColour
            }
        }
    }
    Component {
        id: iconMark
        Icon {
            name: toolView.card.mark === "alert" ? "ionicons/alert-circle" : "ionicons/remove-circle-outline"
            size: 20
            color: toolView.card.mark === "alert" ? Theme.colors.warning : Theme.colors.textSecondary
        }
    }

    Component {
        id: bodyComponent
        Column {
            id: body
            // Set once the tool views' body is there and has a view of its own for this tool.
            readonly property bool specialised: bodyLoader.item !== null && bodyLoader.item.handled === true
            topPadding: 8
            bottomPadding: 4

            Loader {
                id: bodyLoader
                objectName: "toolBodyLoader"
                width: parent.width
                visible: body.specialised
                sourceComponent: Tools.ToolBody {
                    tool: toolView.tool
                    metadata: toolView.metadata
                    sessionId: toolView.sessionId
                    messageId: toolView.messageId
                    children: toolView.messages || []
                    client: toolView.client
                    fullView: false
                }
            }

            Loader {
                width: parent.width
                active: !body.specialised && !toolView.card.genericErrorOnly && (toolView.card.inputText || "") !== ""
                visible: active
                sourceComponent: ToolSection {
                    title: Translations.t("toolView.input")
                    CodeView { width: parent.width; code: toolView.card.inputText || "" }
                }
            }

            Loader {
                width: parent.width
                active: (toolView.card.resultImages || []).length > 0
                        && (body.specialised || !toolView.card.genericErrorOnly)
                visible: active
                sourceComponent: Flow {
                    spacing: 8
                    bottomPadding: 12
                    Repeater {
                        model: toolView.card.resultImages || []
                        delegate: Image {
                            required property string modelData
                            width: Math.min(240, body.width)
                            height: width
                            source: modelData
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            PressArea {
                                name: "Open the image"
                                tip: true
                                onActivated: ImageViewer.open(parent.modelData)
                            }
                        }
                    }
                }
            }

            Loader {
                width: parent.width
                active: !body.specialised && toolView.card.showOutput === true
                visible: active
                sourceComponent: ToolSection {
                    title: Translations.t("toolView.output")
                    CodeView { width: parent.width; code: toolView.card.outputText || "" }
                }
            }

            Loader {
                width: parent.width
                active: body.specialised ? toolView.card.errorAfterView === true
                                         : toolView.card.genericErrorOnly === true
                visible: active
                sourceComponent: Item {
                    height: errorBox.height + 12
                    ToolError { id: errorBox; width: parent.width; message: toolView.card.errorText || "" }
                }
            }
        }
    }
}
