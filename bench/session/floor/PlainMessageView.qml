import QtQuick
import Tandry.Ui

// The floor the real cards are measured against: one plain card per message, with MessageView's properties.
// The user's text in a bubble on the right, the agent's text on the left, a tool call as a titled box, an
// event as a quiet line; all plain text, nothing loaded or computed beyond that.
Item {
    id: card

    property var message: ({})
    property var plainBody: null
    property var metadata: null
    property string sessionId
    property var client: null
    property bool readAloudAvailable: false

    readonly property string kind: message && message.kind ? message.kind : ""
    readonly property string shownText: {
        if (!message)
            return ""
        if (kind === "user-text")
            return message.displayText || message.text || ""
        if (kind === "agent-text")
            return message.text || ""
        if (kind === "tool-call") {
            const tool = message.tool || {}
            if (tool.description)
                return tool.description
            const input = tool.input || {}
            return input.command || input.file_path || input.path || input.pattern || input.url || ""
        }
        if (kind === "agent-event" && message.event)
            return message.event.type === "message" ? (message.event.message || "") : (message.event.type || "")
        return ""
    }
    readonly property string toolName: kind === "tool-call" && message.tool ? (message.tool.name || "") : ""
    readonly property string toolState: kind === "tool-call" && message.tool ? (message.tool.state || "") : ""

    implicitHeight: body.implicitHeight + 12
    implicitWidth: 400

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 6 }
        implicitHeight: card.kind === "user-text" ? bubble.height
                      : card.kind === "tool-call" ? toolBox.height
                      : card.kind === "agent-event" ? eventText.implicitHeight
                      : agentText.implicitHeight

        Rectangle {
            id: bubble
            visible: card.kind === "user-text"
            anchors.right: parent.right
            width: Math.min(userText.implicitWidth + 28, parent.width * 0.8)
            height: userText.implicitHeight + 18
            radius: 14
            color: Theme.colors.userMessageBackground
            UiText {
                id: userText
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 14; rightMargin: 14 }
                text: card.kind === "user-text" ? card.shownText : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                size: 15
                color: Theme.colors.userMessageText
            }
        }

        UiText {
            id: agentText
            visible: card.kind === "agent-text"
            width: parent.width
            text: card.kind === "agent-text" ? card.shownText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            size: 15
            color: Theme.colors.agentMessageText
        }

        Rectangle {
            id: toolBox
            visible: card.kind === "tool-call"
            width: parent.width
            height: 40
            radius: 10
            color: Theme.colors.surfaceHigh
            border.width: 1
            border.color: Theme.colors.divider
            Rectangle {
                id: toolDot
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 8; height: 8; radius: 4
                color: card.toolState === "error" ? "#FF3B30" : card.toolState === "running" ? "#007AFF" : "#34C759"
            }
            UiText {
                id: toolTitle
                anchors { left: toolDot.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
                width: Math.min(implicitWidth, parent.width * 0.4)
                text: card.toolName
                face: Typography.mono
                size: 13
                weight: Font.DemiBold
                color: Theme.colors.text
                elide: Text.ElideRight
            }
            UiText {
                id: toolDetail
                anchors { left: toolTitle.right; leftMargin: 10; right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                text: card.kind === "tool-call" ? card.shownText : ""
                size: 13
                color: Theme.colors.textSecondary
                maximumLineCount: 1
                elide: Text.ElideMiddle
            }
        }

        UiText {
            id: eventText
            visible: card.kind === "agent-event"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.kind === "agent-event" ? card.shownText : ""
            size: 13
            color: Theme.colors.agentEventText
            wrapMode: Text.Wrap
        }
    }
}
