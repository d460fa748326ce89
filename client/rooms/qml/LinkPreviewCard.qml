import QtQuick
import Tandry.Ui
import Tandry.Rooms

// A link's preview under a message: its picture, site, title and description; nothing until the server has
// one. Made with the message row, so only links on screen are asked for.
Rectangle {
    id: card
    property string url
    property var rooms: null
    readonly property alias preview: preview

    visible: preview.shown
    width: 320
    height: visible ? column.implicitHeight + 16 : 0
    radius: 10
    color: Theme.colors.rooms.surface1
    border.color: Theme.colors.rooms.divider
    clip: true

    LinkPreview { id: preview; rooms: card.rooms; url: card.url }

    Column {
        id: column
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 3
        Image {
            objectName: "previewImage"
            visible: preview.image !== "" && status === Image.Ready
            width: parent.width
            height: visible ? 150 : 0
            source: UiRules.imageSource(preview.image)
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        UiText { width: parent.width; elide: Text.ElideRight; text: preview.site; size: 12; color: Theme.colors.rooms.textFaint }
        UiText { visible: preview.title !== ""; width: parent.width; maximumLineCount: 2; wrapMode: Text.Wrap; elide: Text.ElideRight; text: preview.title; size: 14; weight: Font.DemiBold; color: Theme.colors.rooms.text }
        UiText { visible: preview.description !== ""; width: parent.width; maximumLineCount: 2; wrapMode: Text.Wrap; elide: Text.ElideRight; text: preview.description; size: 13; color: Theme.colors.rooms.textDim }
    }
    PressArea { enabled: card.visible; name: "Open " + card.url; onActivated: Links.open(card.url) }
}
