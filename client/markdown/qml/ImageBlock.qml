import QtQuick
import Tandry.Ui
import Tandry.Markdown

// An image of the message: only "data:", "http://" and "https://" addresses, loaded once the block is shown, in a
// 280-point square (never wider than the view) that opens the image viewer when pressed.
Item {
    id: block

    property string src
    property string alt
    signal pressed(string src)

    readonly property bool loadable: MarkdownFormat.isLoadableImage(src)
    readonly property real side: Math.min(280, width)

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
            // Nothing is fetched for a block that is not on screen.
            source: block.loadable && onScreen.shown ? block.src : ""
            Accessible.name: block.alt
        }
        PressArea {
            name: block.alt !== "" ? block.alt : "Image"
            tip: true
            onActivated: block.pressed(block.src)
        }
    }
}
