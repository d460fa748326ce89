import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Rooms

// New channel and edit channel (channelId): its name and member agents.
Rectangle {
    id: screen
    property var routeParams: ({})
    property var client: null
    property bool editing: false
    readonly property string channelId: routeParams.channelId || ""
    readonly property var channel: editing && editors.agents.length >= 0 ? editors.channel(channelId) : ({})
    readonly property bool known: !editing || channel.id !== undefined
    readonly property string title: editing ? "Edit Channel" : "New Channel"
    readonly property alias model: editors
    property var chosen: []
    color: Theme.colors.rooms.bg

    RoomsEditorModel { id: editors; rooms: screen.client ? screen.client.rooms : null }
    function close() { if (client && client.navigator) client.navigator.back() }
    Keys.onEscapePressed: close()
    Component.onCompleted: {
        if (editing && known) {
            nameField.text = channel.name
            chosen = channel.agentIds
        }
        nameField.forceActiveFocus()
    }
    function toggle(id) {
        const list = chosen.slice()
        const at = list.indexOf(id)
        if (at >= 0)
            list.splice(at, 1)
        else
            list.push(id)
        chosen = list
    }
    function save() {
        if (editing) {
            editors.saveChannel(channelId, nameField.text, chosen)
            close()
            return
        }
        const id = editors.createChannel(nameField.text, chosen)
        const navigator = client ? client.navigator : null
        if (id !== "" && navigator) {
            if (navigator.replace)
                navigator.replace("/rooms?channelId=" + id)
            else
                navigator.push("/rooms?channelId=" + id)
        }
    }

    ModalHeader {
        id: header
        width: parent.width
        title: screen.title
        actionText: screen.known ? (screen.editing ? "Save" : "Create") : ""
        actionEnabled: nameField.text.replace(/^[\s#]+/, "").trim() !== "" && screen.chosen.some(id => editors.agents.some(a => a.id === id))
        onCloseRequested: screen.close()
        onAction: screen.save()
    }
    UiText { visible: !screen.known; anchors.centerIn: parent; text: "Channel not found."; size: 15; color: Theme.colors.rooms.textFaint }
    QQC.ScrollView {
        visible: screen.known
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: availableWidth
        Column {
            x: 20
            width: Math.min(screen.width - 40, 560)
            bottomPadding: 24
            FieldLabel { text: "CHANNEL NAME" }
            Row {
                spacing: 6
                UiText { text: "#"; size: 20; color: Theme.colors.rooms.textDim; anchors.verticalCenter: parent.verticalCenter }
                RoomField { id: nameField; width: screen.width - 80 > 530 ? 530 : screen.width - 80; placeholderText: "general, dev, release-4-2"; label: "Channel name" }
            }
            FieldLabel { text: "MEMBERS — agents that reply here" }
            UiText { visible: editors.agents.length === 0; width: parent.width; wrapMode: Text.Wrap; text: "Create an agent first, then add it to a channel."; size: 14; color: Theme.colors.rooms.textFaint }
            Repeater {
                model: editors.agents
                Rectangle {
                    required property var modelData
                    objectName: "member:" + modelData.name
                    width: parent ? parent.width : 0
                    height: 56
                    color: "transparent"
                    RoomAvatar { x: 4; anchors.verticalCenter: parent.verticalCenter; size: 34; name: modelData.name; color: modelData.color || Theme.colors.rooms.accent; avatarUrl: modelData.avatarUrl; isAgent: true }
                    Column {
                        x: 50
                        anchors.verticalCenter: parent.verticalCenter
                        UiText { text: modelData.name; size: 15; color: Theme.colors.rooms.text }
                        UiText { text: modelData.kind + " · " + modelData.machineLabel; size: 12; color: Theme.colors.rooms.textFaint }
                    }
                    Switch {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.name: modelData.name
                        checked: screen.chosen.indexOf(modelData.id) >= 0
                        onToggled: screen.toggle(modelData.id)
                    }
                }
            }
        }
    }
}
