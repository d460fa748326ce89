import QtQuick
import Tandry.Ui

// A person's or agent's square: the picture, else the colour with the name's first two letters; agents
// carry a sparkle badge.
Item {
    id: avatar

    property string name
    property color color: Theme.colors.rooms.accent
    property string avatarUrl
    property real size: 38
    property bool isAgent: false
    readonly property bool hasPicture: /^(https?:|data:image\/)/.test(avatarUrl)

    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: avatar.size / 3
        color: avatar.color
        clip: true
        UiText {
            anchors.centerIn: parent
            visible: !picture.visible
            text: avatar.name.slice(0, 2)
            size: avatar.size * 0.4
            weight: Font.Bold
            color: Theme.colors.rooms.bg
        }
        Image {
            id: picture
            objectName: "avatarPicture"
            anchors.fill: parent
            visible: avatar.hasPicture && status === Image.Ready
            source: avatar.hasPicture ? UiRules.imageSource(avatar.avatarUrl) : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: avatar.size * 2
        }
    }
    Rectangle {
        visible: avatar.isAgent
        width: 16
        height: 16
        radius: 8
        x: avatar.size - 12
        y: avatar.size - 12
        color: Theme.colors.rooms.accent
        Icon { anchors.centerIn: parent; name: "ionicons/sparkles"; size: 10; color: Theme.colors.rooms.onAccent }
    }
}
