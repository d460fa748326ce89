import QtQuick
import Tandry.Ui
import Tandry.Rooms

// The Rooms audit log, newest first, and whether its hash chain holds.
Rectangle {
    id: screen
    property var routeParams: ({})
    property var client: null
    readonly property string title: "Audit log"
    readonly property alias model: logs
    color: Theme.colors.rooms.bg

    RoomsLogsModel { id: logs; rooms: screen.client ? screen.client.rooms : null }
    function close() { if (client && client.navigator) client.navigator.back() }
    Keys.onEscapePressed: close()

    ModalHeader { id: header; width: parent.width; title: "Audit log"; onCloseRequested: screen.close() }
    RoomsPill {
        id: badge
        objectName: "chainBadge"
        anchors.top: header.bottom
        anchors.topMargin: 12
        x: 16
        text: logs.chainBadge
        textSize: 12
        color: Qt.alpha(logs.chainOk ? Theme.colors.rooms.green : Theme.colors.rooms.danger, 0.18)
        textColor: logs.chainOk ? Theme.colors.rooms.green : Theme.colors.rooms.danger
    }
    UiText { visible: logs.audit.length === 0; anchors.centerIn: parent; text: "Nothing recorded yet."; size: 15; color: Theme.colors.rooms.textFaint }
    ListView {
        anchors.top: badge.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: logs.audit
        delegate: Column {
            required property var modelData
            x: 16
            width: ListView.view.width - 32
            topPadding: 6
            bottomPadding: 6
            Row {
                spacing: 8
                UiText { text: "#" + modelData.seq; size: 12; face: Typography.mono; color: Theme.colors.rooms.textFaint }
                UiText { text: modelData.actor + " · " + modelData.action; size: 14; weight: Font.DemiBold; color: Theme.colors.rooms.text }
                UiText { text: modelData.age; size: 12; color: Theme.colors.rooms.textFaint }
            }
            UiText { visible: modelData.detail !== ""; width: parent.width; wrapMode: Text.Wrap; maximumLineCount: 3; elide: Text.ElideRight; text: modelData.detail; size: 13; color: Theme.colors.rooms.textDim }
        }
    }
}
