import QtQuick
import Tandry.Ui
import Tandry.Tools

// A Task call: the sub-agent's last three tool calls with their state, and how many came before.
Column {
    id: view

    property var tool: ({})
    property var metadata: null
    property var messages: []
    property var client: null
    readonly property var content: ToolViews.content("TaskView", tool, metadata, messages)
    readonly property var rows: content.rows || []

    spacing: 4
    bottomPadding: rows.length > 0 ? 8 : 0

    Repeater {
        model: view.rows
        Item {
            objectName: "taskRow"
            required property var modelData
            width: view.width
            height: 22
            UiText {
                objectName: "taskTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28
                text: modelData.title
                textFormat: Text.PlainText
                face: Typography.mono
                size: 14
                color: Theme.colors.textSecondary
                elide: Text.ElideRight
            }
            Spinner {
                visible: modelData.state === "running"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                color: Theme.colors.warning
            }
            Icon {
                visible: modelData.state !== "running"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: modelData.state === "completed" ? "tools/ionicons-checkmark-circle" : "tools/ionicons-close-circle"
                size: 16
                color: modelData.state === "completed" ? Theme.colors.success : Theme.colors.textDestructive
            }
        }
    }
    UiText {
        objectName: "moreTools"
        visible: view.content.moreText !== undefined && view.content.moreText !== ""
        text: view.content.moreText || ""
        textFormat: Text.PlainText
        face: Typography.defaultFace("italic")
        size: 14
        color: Theme.colors.textSecondary
        opacity: 0.7
    }
}
