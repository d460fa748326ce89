import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Rooms

// New agent (no agentId) and edit agent.
Rectangle {
    id: screen
    property var routeParams: ({})
    property var client: null
    readonly property string agentId: routeParams.agentId || ""
    property bool editing: false
    // Read again whenever the agents change (sync, another screen).
    readonly property var agent: editing && editors.agents.length >= 0 ? editors.agent(agentId) : ({})
    readonly property bool known: !editing || agent.id !== undefined
    readonly property string title: editing ? (known ? "Edit " + agent.name : "Edit Agent") : "New Agent"
    readonly property alias model: editors
    property int harness: 0
    property bool confirmDelete: false
    readonly property alias avatarPicker: picker
    // What the user made of the picture: undefined until they type an address or pick one, so a picture
    // they did not touch (a picked one the field never shows) is never written.
    property var avatarChoice: undefined
    readonly property string avatar: avatarChoice !== undefined ? avatarChoice : (agent.avatarUrl || "")
    color: Theme.colors.rooms.bg

    RoomsEditorModel {
        id: editors
        rooms: screen.client ? screen.client.rooms : null
        storage: screen.client && screen.client.storage ? screen.client.storage : null
    }
    // The machine picked here; until then the device's preferred one (which may arrive with the machines).
    property string machinePicked
    readonly property var machine: {
        const id = machinePicked !== "" ? machinePicked : editors.defaultMachineId
        return editors.machines.find(m => m.id === id) || editors.machines[0]
    }
    function close() { if (client && client.navigator) client.navigator.back() }
    Keys.onEscapePressed: close()
    Component.onCompleted: {
        if (editing && known) {
            nameField.text = agent.name
            avatarField.text = agent.avatarUrl.startsWith("data:") ? "" : agent.avatarUrl
            personaField.text = agent.persona
        }
        nameField.forceActiveFocus()
    }
    function save() {
        if (nameField.text.trim() === "")
            return
        if (editing)
            editors.saveAgent(agentId, nameField.text, avatarChoice, personaField.text)
        else
            editors.createAgent(nameField.text, avatarField.text, machine.id, machine.label, harness)
        close()
    }

    ModalHeader {
        id: header
        // Under the picker the screen is out of the keyboard's way.
        visible: !picker.cropping
        width: parent.width
        title: screen.title
        actionText: screen.known ? (screen.editing ? "Save" : "Create") : ""
        actionEnabled: nameField.text.trim() !== ""
        onCloseRequested: screen.close()
        onAction: screen.save()
    }
    UiText { visible: !screen.known; anchors.centerIn: parent; text: "Agent not found."; size: 15; color: Theme.colors.rooms.textFaint }
    QQC.ScrollView {
        visible: screen.known && !picker.cropping
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: availableWidth
        Column {
            x: 20
            width: Math.min(screen.width - 40, 560)
            topPadding: 8
            bottomPadding: 24
            Row {
                visible: screen.editing
                spacing: 14
                topPadding: 12
                RoomAvatar {
                    objectName: "agentAvatar"
                    size: 72
                    name: nameField.text
                    color: screen.agent.color || Theme.colors.rooms.accent
                    avatarUrl: screen.avatar
                    isAgent: true
                    PressArea { radius: 24; name: "Choose a picture"; onActivated: picker.open() }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    UiText { text: nameField.text; size: 17; weight: Font.DemiBold; color: Theme.colors.rooms.text }
                    UiText { text: (screen.agent.kind || "") + " · " + (screen.agent.machineLabel || ""); size: 13; color: Theme.colors.rooms.textFaint }
                    Item { width: 1; height: 6 }
                    RoomButton { objectName: "chooseFromDevice"; text: "Choose from device"; onClicked: picker.open() }
                }
            }
            FieldLabel { text: "NAME" }
            RoomField { id: nameField; width: parent.width; placeholderText: screen.editing ? "Agent name" : "e.g. Pebbo, CI, Reviewer"; label: "Name" }
            FieldLabel { text: screen.editing ? "PROFILE PICTURE URL (or pick above)" : "PROFILE PICTURE URL (optional)" }
            RoomField { id: avatarField; objectName: "avatarField"; width: parent.width; placeholderText: "https://…/avatar.png"; label: "Profile picture URL"; onTextEdited: screen.avatarChoice = text }
            Column {
                visible: !screen.editing
                width: parent.width
                FieldLabel { text: "MACHINE — where this agent runs" }
                Column {
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: editors.machines
                        Rectangle {
                            required property var modelData
                            readonly property bool chosen: screen.machine.id === modelData.id
                            objectName: "machine:" + modelData.id
                            width: parent ? parent.width : 0
                            height: 52
                            radius: 8
                            color: chosen ? Theme.colors.rooms.surface2 : "transparent"
                            border.color: chosen ? Theme.colors.rooms.accent : Theme.colors.rooms.divider
                            Column {
                                x: 12
                                width: parent.width - 50
                                anchors.verticalCenter: parent.verticalCenter
                                UiText { width: parent.width; elide: Text.ElideRight; text: modelData.title; size: 15; color: Theme.colors.rooms.text }
                                UiText { visible: text !== ""; width: parent.width; elide: Text.ElideRight; text: modelData.detail; size: 12; color: Theme.colors.rooms.textFaint }
                            }
                            Rectangle { visible: modelData.online; anchors.right: parent.right; anchors.rightMargin: 14; anchors.verticalCenter: parent.verticalCenter; width: 8; height: 8; radius: 4; color: Theme.colors.rooms.green }
                            PressArea { name: modelData.title; onActivated: screen.machinePicked = modelData.id }
                        }
                    }
                }
                FieldLabel { text: "HARNESS — which agent to connect" }
                Column {
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: editors.harnesses
                        Rectangle {
                            required property var modelData
                            required property int index
                            objectName: "harness:" + modelData.label
                            width: parent ? parent.width : 0
                            height: 56
                            radius: 8
                            color: screen.harness === index ? Theme.colors.rooms.surface2 : "transparent"
                            border.color: screen.harness === index ? Theme.colors.rooms.accent : Theme.colors.rooms.divider
                            Column {
                                x: 12
                                width: parent.width - 24
                                anchors.verticalCenter: parent.verticalCenter
                                UiText { text: modelData.label; size: 15; color: Theme.colors.rooms.text }
                                UiText { width: parent.width; elide: Text.ElideRight; text: modelData.hint; size: 12; color: Theme.colors.rooms.textFaint }
                            }
                            PressArea { name: modelData.label; onActivated: screen.harness = index }
                        }
                    }
                }
                UiText {
                    topPadding: 12
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: "The agent joins your Rooms as a member. Messages route to it through " + screen.machine.label + ". Stored only on this device."
                    size: 13
                    color: Theme.colors.rooms.textFaint
                }
            }
            Column {
                visible: screen.editing
                width: parent.width
                FieldLabel { text: "PERSONA & BEHAVIOR (applies in every chat)" }
                QQC.TextArea {
                    id: personaField
                    width: parent.width
                    height: Math.max(120, implicitHeight)
                    Accessible.name: "Persona"
                    wrapMode: TextEdit.Wrap
                    color: Theme.colors.rooms.text
                    placeholderText: "How this agent should behave across all conversations. Each channel + DM keeps its own separate memory automatically."
                    placeholderTextColor: Theme.colors.rooms.textFaint
                    font.pixelSize: 15
                    background: Rectangle { radius: 8; color: Theme.colors.rooms.surface1; border.color: personaField.activeFocus ? Theme.colors.rooms.accent : Theme.colors.rooms.divider }
                }
                Item { width: 1; height: 16 }
                RoomButton {
                    objectName: "deleteAgent"
                    danger: true
                    text: screen.confirmDelete ? "Tap again to delete this agent" : "Delete agent"
                    onClicked: {
                        if (!screen.confirmDelete) {
                            screen.confirmDelete = true
                            return
                        }
                        editors.deleteAgent(screen.agentId)
                        screen.close()
                    }
                }
            }
        }
    }

    AvatarPicker {
        id: picker
        anchors.fill: parent
        onPicked: (uri) => { screen.avatarChoice = uri; avatarField.text = "" }
        onClosed: nameField.forceActiveFocus()
    }
}
