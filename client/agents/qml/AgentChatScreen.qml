import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Agents

// One agent chat (/agents/chat?machineId=&threadId=&gatewayType=): plain bubbles on the chat's own dark
// palette, a multi-line input (Enter sends, Shift+Enter breaks the line), the OpenClaw banner and archiving.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: chat
    readonly property alias input: input
    readonly property alias messageList: messages
    signal openRequested(string route)

    // The chat's fixed palette, the same in every theme.
    readonly property color background: "#1a1c1e"
    readonly property color userBubble: "#2B2F36"
    readonly property color userText: "#F3EEE0"
    readonly property color textColor: "#E8E3D5"
    readonly property color dimmed: "#9BA3B2"
    readonly property color border: "#3C414B"
    readonly property color inputBackground: "#25282d"
    readonly property color accent: "#F6C453"

    color: background

    AgentChatModel {
        id: chat
        agents: screen.client && screen.client.agents ? screen.client.agents : null
        routeParams: screen.routeParams
        onAlertRequested: (title, message) => Modal.alert(Translations.t("common.error"), message)
        // The gateway address came from the server: the device's token goes there only if the user says so.
        onGatewayTokenQuestion: (url) => Modal.confirm(Translations.t("agents.gatewayTokenQuestionTitle"),
                                                       Translations.t("agents.gatewayTokenQuestion", { url: url }),
                                                       { confirmText: Translations.t("agents.gatewayTokenSend"),
                                                         cancelText: Translations.t("agents.gatewayTokenWithhold") },
                                                       (sendToken) => {
                                                           if (chat.answerGatewayTokenQuestion(sendToken))
                                                               input.text = ""
                                                       })
        onArchived: Modal.alert(Translations.t("common.ok"), Translations.t("agents.chatArchived"),
                                [{ text: Translations.t("common.ok"), onPress: () => screen.goBack() }])
    }

    function goBack() {
        if (client && client.navigator)
            client.navigator.back()
    }

    function open(route) {
        screen.openRequested(route)
        if (client && client.navigator)
            client.navigator.push(route)
    }

    function send() {
        if (chat.send(input.text))
            input.text = ""
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "openclawBanner"
            visible: chat.showOpenClawBanner
            Layout.fillWidth: true
            implicitHeight: bannerColumn.implicitHeight + 20
            color: "#2a2417"
            border.color: screen.accent
            border.width: 1
            Column {
                id: bannerColumn
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                spacing: 6
                UiText {
                    width: parent.width
                    text: Translations.t("agents.openclawGatewayNotSet")
                    color: screen.textColor
                    wrapMode: Text.Wrap
                    size: 13
                }
                UiText {
                    id: settingsLink
                    objectName: "openclawSettingsLink"
                    text: Translations.t("agents.openclawGoToSettings")
                    color: screen.accent
                    size: 13
                    weight: Font.DemiBold
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Link
                    Accessible.name: text
                    Keys.onReturnPressed: screen.open("/settings/connect/openclaw")
                    Keys.onSpacePressed: screen.open("/settings/connect/openclaw")
                    FocusRing { radius: 4 }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: screen.open("/settings/connect/openclaw") }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                objectName: "emptyChat"
                visible: chat.messages.length === 0
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 8
                UiText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Translations.t("agents.chatPlaceholder")
                    color: screen.textColor
                    face: Typography.mono
                    size: 15
                }
                UiText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Translations.t("agents.chatPersistenceHint")
                    color: screen.dimmed
                    size: 13
                }
            }

            ListView {
                id: messages
                objectName: "chatMessages"
                anchors.fill: parent
                anchors.margins: 12
                clip: true
                spacing: 10
                model: chat.messages
                DeferredCall { id: laterToEnd; onTriggered: messages.positionViewAtEnd() }
                onCountChanged: laterToEnd.schedule()
                delegate: Item {
                    required property var modelData
                    readonly property bool mine: modelData.role === "user"
                    width: messages.width
                    height: bubble.height
                    Rectangle {
                        id: bubble
                        objectName: mine ? "userBubble" : "agentBubble"
                        anchors.right: mine ? parent.right : undefined
                        anchors.left: mine ? undefined : parent.left
                        width: Math.min(messages.width * 0.85, measure.advanceWidth + 40)
                        height: body.implicitHeight + 16
                        radius: 10
                        color: mine ? screen.userBubble : "transparent"
                        border.color: mine ? "transparent" : screen.border
                        border.width: mine ? 0 : 1
                        TextMetrics {
                            id: measure
                            font: body.font
                            // The longest line decides the bubble's width; wrapping takes over past 85%.
                            text: modelData.content.split("\n").reduce((a, b) => a.length >= b.length ? a : b, "")
                        }
                        Rectangle {
                            visible: !mine
                            width: 3
                            radius: 1.5
                            color: screen.accent
                            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; topMargin: 4; bottomMargin: 4 }
                        }
                        QQC.TextArea {
                            id: body
                            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: mine ? 12 : 15; rightMargin: 12; topMargin: 8 }
                            text: modelData.content
                            textFormat: Text.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: Text.Wrap
                            activeFocusOnTab: false
                            padding: 0
                            background: null
                            color: mine ? screen.userText : screen.textColor
                            font: Typography.font(Typography.mono, 14)
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: inputRow.implicitHeight + 20
            color: screen.background
            border.color: screen.border
            border.width: 1
            RowLayout {
                id: inputRow
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 10 }
                spacing: 8
                QQC.Button {
                    objectName: "archiveButton"
                    visible: chat.threadId !== ""
                    text: Translations.t("agents.chatArchive")
                    onClicked: chat.archive()
                    Accessible.name: text
                    palette.buttonText: screen.dimmed
                    background: Rectangle { color: "transparent"; border.color: screen.border; radius: 8 }
                    FocusRing { radius: 8 }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: Math.min(140, Math.max(40, input.implicitHeight + 12))
                    radius: 10
                    color: screen.inputBackground
                    border.color: input.activeFocus ? screen.accent : screen.border
                    QQC.ScrollView {
                        anchors.fill: parent
                        anchors.margins: 4
                        QQC.TextArea {
                            id: input
                            objectName: "chatInput"
                            focus: true
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            readOnly: chat.sending
                            placeholderText: Translations.t("agents.chatPlaceholder")
                            placeholderTextColor: screen.dimmed
                            color: screen.textColor
                            font: Typography.font(Typography.mono, 14)
                            background: null
                            selectByMouse: true
                            onTextChanged: if (length > chat.maxLength) remove(chat.maxLength, length)
                            Keys.onPressed: (event) => {
                                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                        && !(event.modifiers & Qt.ShiftModifier) && !input.inputMethodComposing) {
                                    event.accepted = true
                                    screen.send()
                                }
                            }
                        }
                    }
                }
                IconButton {
                    objectName: "sendButton"
                    name: Translations.t("common.send")
                    icon: "ionicons/arrow-up"
                    color: screen.accent
                    busy: chat.sending
                    enabled: chat.canSend(input.text) && !chat.sending
                    opacity: enabled ? 1 : 0.4
                    onClicked: screen.send()
                }
            }
        }
    }
}
