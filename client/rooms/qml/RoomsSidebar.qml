import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Rooms

// Channels and agents with their state, the ways to search, automations and audit, and the user's row. Wherever
// it is shown (beside a thread, or in the window's own sidebar) it marks the thread on screen, and deleting
// that thread's channel or agent here leaves its screen for the empty Rooms screen.
Rectangle {
    id: sidebar

    property var client: null
    property string activeThreadId: RoomsActiveThread.threadId
    readonly property alias model: sideRows
    signal navigate(string path)
    // After the open thread's channel or agent was deleted here and its screen left.
    signal openedRemoved()

    color: Theme.colors.rooms.sidebar

    RoomsSidebarModel {
        id: sideRows
        rooms: sidebar.client ? sidebar.client.rooms : null
        activeThreadId: sidebar.activeThreadId
        onOpenedRemoved: sidebar.leaveRemoved()
    }
    Component.onCompleted: if (client && client.rooms) client.rooms.start()

    function leaveRemoved() {
        const navigator = client ? client.navigator : null
        if (navigator && navigator.replace)
            navigator.replace("/rooms")
        else if (navigator)
            navigator.push("/rooms")
        openedRemoved()
    }

    Component {
        id: channelRow
        SidebarRow {
            width: sidebar.width - 16
            rows: sideRows
            pinnedCount: sideRows.pinnedChannelRows.count
            onOpen: sidebar.navigate("/rooms?channelId=" + modelData.id)
            onEdit: sidebar.navigate("/rooms/edit-channel?channelId=" + modelData.id)
        }
    }
    Component {
        id: agentRow
        SidebarRow {
            width: sidebar.width - 16
            rows: sideRows
            pinnedCount: sideRows.pinnedAgentRows.count
            onOpen: sidebar.navigate("/rooms?agentId=" + modelData.id)
            onEdit: sidebar.navigate("/rooms/edit?agentId=" + modelData.id)
        }
    }

    QQC.ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        Column {
            width: sidebar.width
            padding: 8
            spacing: 2

            Item {
                width: parent.width - 16
                height: 40
                UiText { objectName: "topLine"; anchors.verticalCenter: parent.verticalCenter; x: 6; text: sideRows.topLine; size: 12; color: Theme.colors.rooms.textFaint; width: parent.width - 142; elide: Text.ElideRight }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    IconButton { icon: "ionicons/pulse-outline"; name: "Automations"; iconSize: 18; width: 32; height: 32; color: Theme.colors.rooms.textDim; onClicked: sidebar.navigate("/rooms/automations") }
                    IconButton { objectName: "teamsButton"; icon: "ionicons/people-outline"; name: "Teams and workflows"; iconSize: 18; width: 32; height: 32; color: Theme.colors.rooms.textDim; onClicked: sidebar.navigate("/rooms/teams") }
                    IconButton { icon: "ionicons/shield-checkmark-outline"; name: "Audit log"; iconSize: 18; width: 32; height: 32; color: Theme.colors.rooms.textDim; onClicked: sidebar.navigate("/rooms/audit") }
                    IconButton { objectName: "searchButton"; icon: "ionicons/search-outline"; name: "Search"; iconSize: 18; width: 32; height: 32; color: Theme.colors.rooms.textDim; onClicked: sidebar.navigate("/rooms/search") }
                }
            }

            // What keeps Rooms from syncing (a thread too large for the server): the user's data stays here.
            UiText {
                objectName: "syncProblem"
                readonly property string problem: sidebar.client && sidebar.client.rooms ? sidebar.client.rooms.syncProblem : ""
                visible: problem !== ""
                x: 6
                width: parent.width - 28
                text: problem
                wrapMode: Text.Wrap
                size: 12
                color: Theme.colors.rooms.danger
            }
            Item {
                width: parent.width - 16
                height: 30
                UiText { x: 6; anchors.verticalCenter: parent.verticalCenter; text: "CHANNELS"; size: 11; weight: Font.DemiBold; letterSpacing: 0.6; color: Theme.colors.rooms.textFaint }
                IconButton { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; icon: "ionicons/add"; name: "New channel"; iconSize: 18; width: 28; height: 28; color: Theme.colors.rooms.textDim; onClicked: sidebar.navigate("/rooms/new-channel") }
            }
            UiText { visible: sideRows.channels.length === 0; x: 6; text: "No channels"; size: 13; color: Theme.colors.rooms.textFaint }
            PinnedReorderList {
                objectName: "pinnedChannels"
                width: sidebar.width - 16
                items: sideRows.pinnedChannelRows
                slots: sideRows
                renderRow: channelRow
                onReorder: (ids) => sideRows.reorder("channel", ids)
            }
            Repeater {
                model: sideRows.channelRows
                delegate: channelRow
            }

            Item {
                width: parent.width - 16
                height: 30
                UiText { x: 6; anchors.verticalCenter: parent.verticalCenter; text: "AGENTS"; size: 11; weight: Font.DemiBold; letterSpacing: 0.6; color: Theme.colors.rooms.textFaint }
                IconButton { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; icon: "ionicons/add"; name: "New agent"; iconSize: 18; width: 28; height: 28; color: Theme.colors.rooms.textDim; onClicked: sidebar.navigate("/rooms/new") }
            }
            Column {
                visible: sideRows.agents.length === 0
                x: 6
                spacing: 6
                UiText { text: "No agents yet."; size: 13; color: Theme.colors.rooms.textFaint }
                RoomButton { text: "New Agent"; onClicked: sidebar.navigate("/rooms/new") }
            }
            PinnedReorderList {
                objectName: "pinnedAgents"
                width: sidebar.width - 16
                items: sideRows.pinnedAgentRows
                slots: sideRows
                renderRow: agentRow
                onReorder: (ids) => sideRows.reorder("agent", ids)
            }
            Repeater {
                model: sideRows.agentRows
                delegate: agentRow
            }

            Item { width: 1; height: 8 }
            Rectangle {
                width: sidebar.width - 16
                height: 52
                radius: 8
                color: selfArea.hovered ? Theme.colors.rooms.surface1 : "transparent"
                RoomAvatar { x: 8; anchors.verticalCenter: parent.verticalCenter; size: 32; name: sideRows.selfName; color: Theme.colors.rooms.peach; avatarUrl: sideRows.selfAvatar }
                Column {
                    x: 50
                    anchors.verticalCenter: parent.verticalCenter
                    UiText { text: sideRows.selfName; size: 15; color: Theme.colors.rooms.text }
                    UiText { text: "Edit your profile"; size: 12; color: Theme.colors.rooms.textFaint }
                }
                PressArea { id: selfArea; name: "Edit your profile"; onActivated: sidebar.navigate("/rooms/profile") }
            }
        }
    }
    Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.colors.rooms.divider }
}
