import QtQuick
import Tandry.Ui
import Tandry.Rooms

// The Rooms route (query channelId or agentId): the sidebar beside the open thread on wide windows; on
// narrow ones the sidebar alone until a thread is open.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property string title: "Rooms"
    readonly property string channelId: routeParams.channelId || ""
    readonly property string agentId: routeParams.agentId || ""
    readonly property bool wide: width >= 700
    readonly property bool targetGiven: channelId !== "" || agentId !== ""
    readonly property alias conversation: conversation
    readonly property alias sidebar: sidebar

    color: Theme.colors.rooms.bg

    function go(path) {
        const navigator = client ? client.navigator : null
        if (!navigator)
            return
        // Opening another thread takes this one's place; editors open over it.
        if (path.startsWith("/rooms?") && targetGiven && navigator.replace)
            navigator.replace(path)
        else
            navigator.push(path)
    }
    function leave() {
        const navigator = client ? client.navigator : null
        if (navigator && navigator.replace)
            navigator.replace("/rooms")
        else if (navigator)
            navigator.push("/rooms")
    }

    RoomsSidebar {
        id: sidebar
        // The frame's sidebar lists the rooms when it is shown.
        visible: !WindowClass.sidebarShown && (screen.wide || !screen.targetGiven)
        width: screen.wide ? 280 : screen.width
        height: parent.height
        client: screen.client
        activeThreadId: conversation.model.found ? conversation.model.threadId : ""
        // Deleting the open thread's row leaves this screen by itself.
        onNavigate: (path) => screen.go(path)
    }
    RoomConversation {
        id: conversation
        visible: WindowClass.sidebarShown || screen.wide || screen.targetGiven
        anchors.left: sidebar.visible ? sidebar.right : parent.left
        anchors.right: parent.right
        height: parent.height
        client: screen.client
        channelId: screen.channelId
        agentId: screen.agentId
        onNavigate: (path) => screen.go(path)
        onClosed: screen.leave()
    }
}
