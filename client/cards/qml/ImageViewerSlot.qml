import QtQuick
import Tandry.Cards

// Where the program's window keeps the one image viewer: made when an image is first opened, so that the file
// dialogs' module it imports is not loaded before then.
Loader {
    id: slot

    readonly property bool showing: ImageViewer.source !== ""

    anchors.fill: parent
    active: false
    focus: showing
    source: "qrc:/qt/qml/Tandry/Cards/ImageViewerHost.qml"
    Component.onCompleted: if (showing) active = true
    Connections {
        target: ImageViewer
        function onSourceChanged() { slot.active = true }
    }
}
