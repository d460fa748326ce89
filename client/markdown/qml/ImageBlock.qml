import QtQuick
import Tandry.Ui
import Tandry.Markdown

// An image of the message: only "data:", "http://" and "https://" addresses, loaded once the block is shown, in a
// 280-point square (never wider than the view) that opens the image viewer when pressed. A web image is fetched
// with a size limit and only when it is an image; one that fails shows an image mark and its alt text instead.
Item {
    id: block

    property string src
    property string alt
    signal pressed(string src)

    readonly property bool loadable: MarkdownFormat.isLoadableImage(src)
    readonly property real side: Math.min(280, width)
    readonly property bool failed: image.status === Image.Error

    OnScreen { id: onScreen; item: block }

    visible: loadable
    implicitHeight: loadable ? side + 12 : 0

    Rectangle {
        y: 6
        width: block.side
        height: block.side
        radius: 10
        color: Theme.colors.surfaceHigh
        clip: true

        Image {
            id: image
            anchors.fill: parent
            anchors.margins: 1
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            cache: true
            sourceSize: Qt.size(block.side * 2, block.side * 2)
            // Nothing is fetched for a block that is not on screen; leaving the view stops a download.
            source: block.loadable && onScreen.shown ? MarkdownFormat.imageSource(block.src) : ""
            Accessible.name: block.alt
        }
        Column {
            id: failure
            visible: block.failed
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 8
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "ionicons/image-outline"
                size: 40
                color: Theme.colors.textSecondary
            }
            UiText {
                size: 14
                width: parent.width
                visible: block.alt !== ""
                text: block.alt
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                color: Theme.colors.textSecondary
            }
            Accessible.role: Accessible.StaticText
            Accessible.name: block.alt
        }
        PressArea {
            name: block.alt !== "" ? block.alt : "Image"
            tip: true
            enabled: !block.failed
            onActivated: block.pressed(block.src)
        }
    }
}
