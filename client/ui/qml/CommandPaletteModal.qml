import QtQuick
import Tandry.Ui

// The command palette's overlay: content at most 800 wide (90 % of the window), 30 % from the top, over a
// dark backdrop. Closing fades out over 150 ms, then the dialog goes 50 ms later; the palette's own closing
// (its `closed` signal) hides the dialog 200 ms later.
Item {
    id: overlay

    property string dialogId
    property url component
    property var props: ({})
    property bool closing: false
    readonly property alias content: loader.item

    anchors.fill: parent

    function close() {
        if (closing)
            return
        closing = true
        fadeOut.start()
    }

    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: Qt.rgba(15 / 255, 15 / 255, 15 / 255, 0.75)
        opacity: 0
        NumberAnimation on opacity { from: 0; to: 0.7; duration: 200 }
        MouseArea { objectName: "paletteBackdrop"; anchors.fill: parent; onClicked: overlay.close() }
    }

    Item {
        id: panel
        width: Math.min(800, overlay.width * 0.9)
        height: loader.implicitHeight
        x: (overlay.width - width) / 2
        y: overlay.height * 0.3
        opacity: 0
        scale: 0.95
        NumberAnimation on opacity { from: 0; to: 1; duration: 200 }
        SpringAnimation on scale { from: 0.95; to: 1; spring: 6; damping: 0.45 }

        Loader {
            id: loader
            width: parent.width
            source: overlay.component
            onLoaded: {
                for (const key in overlay.props)
                    if (key in item)
                        item[key] = overlay.props[key]
            }
        }
        Connections {
            target: loader.item
            ignoreUnknownSignals: true
            function onClosed() { ownClose.start() }
        }
    }

    ParallelAnimation {
        id: fadeOut
        NumberAnimation { target: backdrop; property: "opacity"; to: 0; duration: 150 }
        NumberAnimation { target: panel; property: "opacity"; to: 0; duration: 150 }
        NumberAnimation { target: panel; property: "scale"; to: 0.95; duration: 150 }
        onFinished: afterFade.start()
    }
    Timer { id: afterFade; interval: 50; onTriggered: Modal.hide(overlay.dialogId) }
    Timer { id: ownClose; interval: 200; onTriggered: Modal.hide(overlay.dialogId) }
}
