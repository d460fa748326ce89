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

    width: size
    height: size

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: avatar.square ? 0 : width / 2
        color: Theme.colors.surface
        clip: true
        visible: avatar.flavor !== "" || avatar.imageUrl !== ""

        Icon {
            visible: avatar.flavor !== ""
            anchors.centerIn: parent
            size: Math.round(avatar.size * 0.7)
            name: "agents/" + UiRules.avatarIcon(avatar.flavor)
            color: ["codex", "ccr"].indexOf(UiRules.avatarIcon(avatar.flavor)) >= 0 ? Theme.colors.text : avatar.agentColor(avatar.flavor)
        }
        Image {
            id: placeholder
            visible: avatar.flavor === "" && photo.status !== Image.Ready && avatar.thumbhash !== ""
            anchors.fill: parent
            source: avatar.thumbhash === "" ? "" : "image://thumbhash/" + encodeURIComponent(avatar.thumbhash)
        }
        Image {
            id: photo
            visible: avatar.flavor === ""
            anchors.fill: parent
            source: avatar.flavor === "" ? avatar.imageUrl : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
    }
    AvatarIcon {
        visible: avatar.flavor === "" && avatar.imageUrl === ""
        size: avatar.size
        square: avatar.square
    }

    function agentColor(flavor) {
        switch (UiRules.avatarIcon(flavor)) {
        case "gemini": return "#4285F4"
        case "qwen": return "#615CED"
        case "pi": return "#1F8A70"
        default: return "#D97757"
        }
    }
}
