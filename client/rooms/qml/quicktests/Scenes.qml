import QtQuick
import Tandry.Ui
import Tandry.Rooms

// The pictures the screenshot program takes: one Rooms screen at a time, in one theme.
Rectangle {
    id: root

    property string scene: "conversation"
    property string themeId: "light"
    property var client: null
    property var ids: ({})
    readonly property bool ready: loader.item !== null && loader.status === Loader.Ready && settled

    property bool settled: false
    Timer { running: loader.item !== null; interval: 300; onTriggered: root.settled = true }

    width: 1000
    height: 720
    color: Theme.colors.rooms.bg
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: {
        Theme.applyThemeChoice(themeId, "default")
        ids = client.seed()
        if (scene === "conversation" || scene === "thread") {
            client.showcase(ids.threadId)
            client.setBusy(ids.threadId, ids.coderId, true)
        }
        if (scene === "long" || scene === "search")
            client.fillThread(ids.devThreadId, 200)
        if (scene === "automations")
            client.addWatcher(ids.threadId, ids.coderId)
        if (scene === "audit")
            client.addAudit(4)
        loader.setSource(sourceFor(scene), propsFor(scene))
    }
    Component.onDestruction: if (ids.threadId) client.setBusy(ids.threadId, ids.coderId, false)

    function sourceFor(s) {
        const files = { conversation: "RoomsScreen", thread: "RoomsScreen", empty: "RoomsScreen", long: "RoomsScreen",
                        search: "SearchScreen", automations: "AutomationsScreen", audit: "AuditScreen",
                        "new-agent": "NewAgentScreen", "edit-agent": "EditAgentScreen", "new-channel": "NewChannelScreen",
                        "edit-channel": "EditChannelScreen", profile: "ProfileScreen" }
        return "qrc:/qt/qml/Tandry/Rooms/" + files[s] + ".qml"
    }
    function propsFor(s) {
        const params = s === "conversation" || s === "thread" ? { channelId: ids.channelId }
                     : s === "long" ? { channelId: ids.devId }
                     : s === "edit-agent" ? { agentId: ids.coderId }
                     : s === "edit-channel" ? { channelId: ids.channelId } : {}
        return { routeParams: params, client: root.client }
    }

    Loader {
        id: loader
        anchors.fill: parent
        onLoaded: {
            if (root.scene === "search")
                item.query = "deploy green"
            if (root.scene === "thread")
                Qt.callLater(() => item.conversation.openThread(item.conversation.model.messages.data(item.conversation.model.messages.index(1, 0), 257)))
        }
    }
}
