import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Rooms

// The user's Rooms name and picture, and the voice agent's name.
Rectangle {
    id: screen
    property var routeParams: ({})
    property var client: null
    readonly property string title: "Your Profile"
    readonly property alias model: editors
    readonly property alias avatarPicker: picker
    // The picture as stored when the screen opened, and what the user made of it: undefined until they
    // type an address or pick one, so a picture they did not touch is never written.
    property string storedAvatar
    property var avatarChoice: undefined
    readonly property string avatar: avatarChoice !== undefined ? avatarChoice : storedAvatar
    color: Theme.colors.rooms.bg

    RoomsEditorModel { id: editors; rooms: screen.client ? screen.client.rooms : null }
    function close() { if (client && client.navigator) client.navigator.back() }
    Keys.onEscapePressed: close()
    Component.onCompleted: {
        const p = editors.profile()
        nameField.text = p.name === "You" ? "" : p.name
        storedAvatar = p.avatarUrl
        avatarField.text = p.avatarUrl.startsWith("data:") ? "" : p.avatarUrl
        voiceField.text = p.voiceName
        nameField.forceActiveFocus()
    }

    ModalHeader {
        id: header
        // Under the picker the screen is out of the keyboard's way.
        visible: !picker.cropping
        width: parent.width
        title: "Your Profile"
        actionText: "Save"
        onCloseRequested: screen.close()
        onAction: { editors.saveProfile(nameField.text, screen.avatarChoice, voiceField.text); screen.close() }
    }
    QQC.ScrollView {
        visible: !picker.cropping
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: availableWidth
        Column {
            x: 20
            width: Math.min(screen.width - 40, 560)
            topPadding: 12
            bottomPadding: 24
            Row {
                spacing: 14
                RoomAvatar {
                    objectName: "profileAvatar"
                    size: 72
                    name: nameField.text.trim() !== "" ? nameField.text : "You"
                    color: Theme.colors.rooms.peach
                    avatarUrl: screen.avatar
                    PressArea { radius: 24; name: "Choose a picture"; onActivated: picker.open() }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    UiText { text: nameField.text.trim() !== "" ? nameField.text : "You"; size: 17; weight: Font.DemiBold; color: Theme.colors.rooms.text }
                    RoomButton { objectName: "chooseFromDevice"; text: "Choose from device"; onClicked: picker.open() }
                }
            }
            FieldLabel { text: "DISPLAY NAME" }
            RoomField { id: nameField; objectName: "nameField"; width: parent.width; placeholderText: "Your name"; label: "Display name" }
            FieldLabel { text: "PROFILE PICTURE URL (or pick above)" }
            RoomField { id: avatarField; objectName: "avatarField"; width: parent.width; placeholderText: "https://…/me.png"; label: "Profile picture URL"; onTextEdited: screen.avatarChoice = text }
            FieldLabel { text: "VOICE AGENT NAME" }
            RoomField { id: voiceField; objectName: "voiceField"; width: parent.width; placeholderText: "Pebbo"; label: "Voice agent name" }
            UiText { topPadding: 6; width: parent.width; wrapMode: Text.Wrap; text: "The mic button in Rooms talks to this cross-channel voice agent."; size: 13; color: Theme.colors.rooms.textFaint }
        }
    }

    AvatarPicker {
        id: picker
        anchors.fill: parent
        onPicked: (uri) => { screen.avatarChoice = uri; avatarField.text = "" }
        onClosed: nameField.forceActiveFocus()
    }
}
