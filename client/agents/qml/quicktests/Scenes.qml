import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Agents

// The pictures the screenshot program takes: one screen at a time under a header like the frame's.
Rectangle {
    id: root

    property string scene: "agents"
    property string themeId: "light"
    property var client: null
    readonly property bool ready: loader.item !== null && sceneReady(loader.item)

    function sceneReady(item) {
        if (scene === "agents")
            return item.model.count >= 2
        if (scene === "chat")
            return item.model.messages.length >= 2
        if (scene === "claude")
            return item.flow !== null && item.flow.waiting
        if (scene === "gateway")
            return item.form.model.selectedMachineId !== "" && !item.form.model.loading && item.form.urlField.text !== ""
        return true
    }

    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            Layout.fillWidth: true
            visible: root.scene !== "agents"
            headerShadowVisible: false
            title: root.scene === "gateway" ? "OpenClaw" : root.scene === "claude" ? "Claude" : "Agent chat"
        }
        Loader {
            id: loader
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.scene === "agents" ? agents
                           : root.scene === "gateway" ? gateway
                           : root.scene === "claude" ? claude
                           : chat
        }
    }

    Component { id: agents; AgentsScreen { client: root.client } }
    Component {
        id: chat
        AgentChatScreen {
            client: root.client
            routeParams: root.scene === "chat" ? { threadId: root.client.threadId, machineId: "machine-a", gatewayType: "tui" }
                                               : { gatewayType: "openclaw" }
        }
    }
    Component {
        id: gateway
        ConnectOpenClawScreen {
            client: root.client
            Component.onCompleted: form.model.selectMachine("machine-a")
            Connections {
                target: form.model
                function onUrlLoaded(url) { if (!form.model.loading) form.urlField.text = "ws://100.64.1.2:18789" }
            }
        }
    }
    Component { id: claude; ConnectClaudeScreen { client: root.client } }
}
