import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Rooms

// Search over every Rooms message; a result opens its channel or agent.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property string title: "Search"
    readonly property alias model: search
    property alias query: field.text

    color: Theme.colors.rooms.bg

    RoomsSearchModel {
        id: search
        rooms: screen.client ? screen.client.rooms : null
        query: field.text
    }
    function close() { if (client && client.navigator) client.navigator.back() }
    function openResult(r) {
        const navigator = client ? client.navigator : null
        if (!navigator)
            return
        navigator.back()
        navigator.push(r.targetKind === "channel" ? "/rooms?channelId=" + r.targetId : "/rooms?agentId=" + r.targetId)
    }

    Row {
        id: top
        x: 12
        y: 10
        spacing: 8
        IconButton { objectName: "closeButton"; icon: "ionicons/close"; name: "Close"; color: Theme.colors.rooms.text; anchors.verticalCenter: parent.verticalCenter; onClicked: screen.close() }
        RoomField {
            id: field
            objectName: "searchField"
            width: screen.width - 72
            placeholderText: "Search all messages"
            focus: true
            Component.onCompleted: forceActiveFocus()
            Keys.onDownPressed: results.forceActiveFocus()
            IconButton {
                visible: field.text !== ""
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                icon: "ionicons/close"
                name: "Clear"
                iconSize: 16
                width: 24
                height: 24
                color: Theme.colors.rooms.textFaint
                onClicked: field.text = ""
            }
        }
    }
    UiText {
        id: status
        objectName: "searchStatus"
        anchors.top: top.bottom
        anchors.topMargin: 12
        x: 20
        width: parent.width - 40
        wrapMode: Text.Wrap
        text: search.status
        size: 13
        color: Theme.colors.rooms.textFaint
    }
    ListView {
        id: results
        objectName: "searchResults"
        anchors.top: status.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: search.results
        keyNavigationEnabled: true
        delegate: Rectangle {
            id: result
            required property var modelData
            required property int index
            objectName: "result:" + index
            width: results.width
            height: resultColumn.implicitHeight + 16
            color: area.hovered || ListView.isCurrentItem && results.activeFocus ? Theme.colors.rooms.surface1 : "transparent"
            Item {
                id: mark
                x: 16
                y: 8
                width: 32
                height: 32
                UiText { visible: result.modelData.targetKind === "channel"; anchors.centerIn: parent; text: "#"; size: 20; color: Theme.colors.rooms.textDim }
                RoomAvatar { visible: result.modelData.targetKind !== "channel"; size: 32; name: result.modelData.author; color: result.modelData.authorColor || Theme.colors.rooms.peach; avatarUrl: result.modelData.authorAvatar }
            }
            Column {
                id: resultColumn
                x: 58
                y: 8
                width: result.width - 74
                Row {
                    spacing: 6
                    UiText { text: result.modelData.targetName; size: 14; weight: Font.DemiBold; color: Theme.colors.rooms.text }
                    UiText { text: "· " + result.modelData.author; size: 13; color: Theme.colors.rooms.textDim }
                    UiText { text: result.modelData.age; size: 12; color: Theme.colors.rooms.textFaint }
                }
                UiText { width: parent.width; maximumLineCount: 2; wrapMode: Text.Wrap; elide: Text.ElideRight; text: result.modelData.snippet; size: 14; color: Theme.colors.rooms.textDim }
            }
            PressArea { id: area; radius: 0; name: result.modelData.targetName + ": " + result.modelData.snippet; onActivated: screen.openResult(result.modelData) }
            Keys.onReturnPressed: screen.openResult(result.modelData)
        }
    }
    Keys.onEscapePressed: close()
}
