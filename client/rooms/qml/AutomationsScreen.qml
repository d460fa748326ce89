import QtQuick
import Tandry.Ui
import Tandry.Rooms

// The watchers: when each runs, how it went, and a button to run it now.
Rectangle {
    id: screen
    property var routeParams: ({})
    property var client: null
    readonly property string title: "Automations"
    readonly property alias model: logs
    color: Theme.colors.rooms.bg

    RoomsLogsModel { id: logs; rooms: screen.client ? screen.client.rooms : null }
    function close() { if (client && client.navigator) client.navigator.back() }
    Keys.onEscapePressed: close()
    Timer { interval: 2000; repeat: true; running: screen.visible; onTriggered: logs.refreshNow() }

    ModalHeader { id: header; width: parent.width; title: "Automations"; onCloseRequested: screen.close() }
    UiText {
        visible: logs.watchers.length === 0
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "No automations yet. Type /watch or /remind in a thread to add one."
        size: 15
        color: Theme.colors.rooms.textFaint
    }
    ListView {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: logs.watchers
        delegate: Rectangle {
            id: watcher
            required property var modelData
            objectName: "watcher:" + modelData.name
            width: ListView.view.width
            height: info.implicitHeight + 20
            color: "transparent"
            Column {
                id: info
                x: 16
                y: 10
                width: parent.width - 150
                UiText { width: parent.width; elide: Text.ElideRight; text: watcher.modelData.name; size: 15; weight: Font.DemiBold; color: watcher.modelData.enabled ? Theme.colors.rooms.text : Theme.colors.rooms.textFaint }
                UiText { width: parent.width; elide: Text.ElideRight; text: watcher.modelData.schedule + " · " + watcher.modelData.target; size: 13; color: Theme.colors.rooms.textDim }
                UiText { width: parent.width; elide: Text.ElideRight; text: watcher.modelData.status; size: 12; color: Theme.colors.rooms.textFaint }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                RoomButton { objectName: "runNow"; text: watcher.modelData.running ? "Running…" : "Run now"; enabled: !watcher.modelData.running; onClicked: logs.runNow(watcher.modelData.id) }
                Switch { checked: watcher.modelData.enabled; anchors.verticalCenter: parent.verticalCenter; Accessible.name: "Enabled"; onToggled: logs.setEnabled(watcher.modelData.id, checked) }
            }
            Rectangle { anchors.bottom: parent.bottom; x: 16; width: parent.width - 32; height: 1; color: Theme.colors.rooms.divider }
        }
    }
}
