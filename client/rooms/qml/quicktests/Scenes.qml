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
    readonly property bool ready: loader.item !== null && loader.status === Loader.Ready && settled && sceneReady
    // A scene that needs a moment of its own (a video to show its first frames) holds this until then.
    property bool sceneReady: scene !== "video"

    property bool settled: false
    Timer { running: loader.item !== null; interval: 300; onTriggered: root.settled = true }

    width: 1000
    height: 720
    color: Theme.colors.rooms.bg
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: {
        Theme.applyThemeChoice(themeId, "default")
        ids = client.seed()
        if (scene === "conversation" || scene === "thread" || scene === "memory") {
            client.showcase(ids.threadId)
            client.setBusy(ids.threadId, ids.coderId, true)
        }
        if (scene === "long" || scene === "search")
            client.fillThread(ids.devThreadId, 200)
        if (scene === "video")
            client.addMediaReply(ids.threadId, [], [client.serve(client.videoFile())])
        if (scene === "new-agent") {
            client.setMachines([{ id: "m-atlas", displayName: "Atlas", host: "atlas.local", platform: "linux" },
                                { id: "m-build", host: "build-box", platform: "darwin" }])
            client.setPreferredMachine("m-atlas")
        }
        if (scene === "automations")
            client.addWatcher(ids.threadId, ids.coderId)
        if (scene === "audit")
            client.addAudit(4)
        loader.setSource(sourceFor(scene), propsFor(scene))
    }
    Component.onDestruction: if (ids.threadId) client.setBusy(ids.threadId, ids.coderId, false)

    function sourceFor(s) {
        const files = { conversation: "RoomsScreen", memory: "RoomsScreen", thread: "RoomsScreen", empty: "RoomsScreen", long: "RoomsScreen",
                        video: "RoomsScreen", "pinned-drag": "RoomsScreen", "avatar-picker": "ProfileScreen",
                        search: "SearchScreen", automations: "AutomationsScreen", audit: "AuditScreen",
                        "new-agent": "NewAgentScreen", "edit-agent": "EditAgentScreen", "new-channel": "NewChannelScreen",
                        "edit-channel": "EditChannelScreen", profile: "ProfileScreen",
                        teams: "TeamsScreen", "team-editor": "TeamsScreen", "workflow-editor": "TeamsScreen" }
        return "qrc:/qt/qml/Tandry/Rooms/" + files[s] + ".qml"
    }
    function propsFor(s) {
        const params = s === "conversation" || s === "thread" || s === "memory" || s === "video" || s === "pinned-drag" ? { channelId: ids.channelId }
                     : s === "long" ? { channelId: ids.devId }
                     : s === "edit-agent" ? { agentId: ids.coderId }
                     : s === "edit-channel" ? { channelId: ids.channelId } : {}
        return { routeParams: params, client: root.client }
    }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        if (item.contentItem && item.contentItem !== item)
            return find(item.contentItem, name)
        return null
    }

    // The video plays, then pauses on a frame with its controls showing.
    Timer {
        id: videoStart
        interval: 200
        onTriggered: {
            const player = root.find(loader.item, "videoPlayer")
            if (!player)
                return restart()
            player.toggle()
            videoPause.start()
        }
    }
    Timer {
        id: videoPause
        interval: 200
        repeat: true
        onTriggered: {
            const player = root.find(loader.item, "videoPlayer")
            if (player.media.position < 700)
                return
            player.media.pause()
            stop()
            root.sceneReady = true
        }
    }

    Loader {
        id: loader
        anchors.fill: parent
        onLoaded: {
            if (root.scene === "search")
                item.query = "deploy green"
            if (root.scene === "teams" || root.scene === "team-editor" || root.scene === "workflow-editor") {
                item.model.saveTeam("", "ops", [root.ids.coderId, root.ids.piId])
                item.model.saveTeam("", "reviewers", [root.ids.piId])
                item.model.saveWorkflow("", "Release", "bump the version\ntag the release\npublish the notes")
                item.model.saveWorkflow("", "Weekly report", "collect merged changes")
            }
            if (root.scene === "memory") {
                item.conversation.model.saveMemory(root.ids.coderId, "• prefers tabs over spaces\n• the release goes out on Fridays")
                Qt.callLater(() => item.conversation.memoryPane.open())
            }
            if (root.scene === "pinned-drag") {
                const rows = item.sidebar.model
                rows.togglePinned("channel", root.ids.channelId)
                rows.togglePinned("channel", root.ids.devId)
                rows.togglePinned("agent", root.ids.coderId)
                Qt.callLater(() => {
                    const list = root.find(item.sidebar, "pinnedChannels")
                    list.lift(root.ids.channelId)
                    list.dragTo(40)
                })
            }
            if (root.scene === "avatar-picker")
                item.avatarPicker.crop(client.makePicture("portrait.png", 900, 600))
            if (root.scene === "video")
                videoStart.start()
            if (root.scene === "team-editor")
                item.teamEditor.open(item.model.teams[0])
            if (root.scene === "workflow-editor")
                item.workflowEditor.open(item.model.workflows[0])
            if (root.scene === "thread")
                Qt.callLater(() => item.conversation.openThread(item.conversation.model.messages.data(item.conversation.model.messages.index(1, 0), 257)))
        }
    }
}
