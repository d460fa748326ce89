import QtQuick
import Tandry.Ui

// An agent's icon on the surface colour, else the image (with its thumbhash while loading), else the app icon.
Item {
    id: avatar

    property int size: 48
    property string imageUrl
    property string thumbhash
    property string flavor
    property bool square: false
    readonly property var look: UiRules.avatarLook(flavor, imageUrl)

    width: size
    height: size

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: avatar.square ? 0 : width / 2
        color: Theme.colors.surface
        clip: true
        visible: avatar.look.kind !== "app"

        Icon {
            visible: avatar.look.kind === "agent"
            anchors.centerIn: parent
            size: Math.round(avatar.size * 0.7)
            name: avatar.look.icon
            color: avatar.look.iconInTextColor ? Theme.colors.text : avatar.look.iconColor
        }
        Image {
            id: placeholder
            visible: avatar.look.kind === "image" && photo.status !== Image.Ready && avatar.thumbhash !== ""
            anchors.fill: parent
            source: avatar.thumbhash === "" ? "" : "image://thumbhash/" + encodeURIComponent(avatar.thumbhash)
        }
        Image {
            id: photo
            objectName: "avatarPhoto"
            visible: avatar.look.kind === "image"
            anchors.fill: parent
            source: avatar.look.kind === "image" ? UiRules.imageSource(avatar.imageUrl) : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
    }
    AvatarIcon {
        visible: avatar.look.kind === "app"
        size: avatar.size
        square: avatar.square
    }
}
