import QtQuick
import QtQuick.Dialogs
import Tandry.Ui
import Tandry.Cards
import Tandry.Markdown

// The program's one image viewer: a full-window overlay on black over whatever is open, shown while
// ImageViewer.source is set. Wheel and pinch zoom, drag pans a zoomed image, double click toggles 2.5x.
Rectangle {
    id: host

    readonly property string source: ImageViewer.source
    property real zoom: 1
    property real offsetX: 0
    property real offsetY: 0

    anchors.fill: parent
    color: "black"
    visible: opacity > 0
    opacity: source !== "" ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 180 } }
    focus: source !== ""

    onSourceChanged: reset(false)
    Keys.onEscapePressed: ImageViewer.close()

    function reset(animated) {
        if (animated) {
            resetAnimation.restart()
        } else {
            zoom = 1
            offsetX = 0
            offsetY = 0
        }
    }

    function zoomTo(value) {
        zoom = Math.max(1, Math.min(8, value))
        if (zoom === 1)
            reset(true)
    }

    ParallelAnimation {
        id: resetAnimation
        NumberAnimation { target: host; property: "zoom"; to: 1; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { target: host; property: "offsetX"; to: 0; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { target: host; property: "offsetY"; to: 0; duration: 200; easing.type: Easing.OutCubic }
    }

    CardFiles { id: files }

    // Takes every press so that nothing under the viewer reacts.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => host.zoomTo(host.zoom * Math.pow(1.0015, wheel.angleDelta.y))
        onDoubleClicked: {
            if (host.zoom > 1)
                host.reset(true)
            else
                host.zoom = 2.5
        }
    }

    Image {
        id: picture
        anchors.centerIn: parent
        width: parent.width
        height: parent.height
        // A web image comes through the capped downloader, and stops downloading when the viewer closes.
        source: MarkdownFormat.imageSource(host.source)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        transform: [
            Scale { origin.x: picture.width / 2; origin.y: picture.height / 2; xScale: host.zoom; yScale: host.zoom },
            Translate { x: host.offsetX; y: host.offsetY }
        ]
    }

    PinchHandler {
        target: null
        property real startZoom: 1
        onActiveChanged: {
            if (active)
                startZoom = host.zoom
            else if (host.zoom === 1)
                host.reset(true)
        }
        onActiveScaleChanged: if (active) host.zoom = Math.max(1, startZoom * activeScale)
    }

    DragHandler {
        target: null
        enabled: host.zoom > 1
        property real startX: 0
        property real startY: 0
        onActiveChanged: if (active) { startX = host.offsetX; startY = host.offsetY }
        onTranslationChanged: if (active) {
            host.offsetX = startX + translation.x
            host.offsetY = startY + translation.y
        }
    }

    Repeater {
        model: [{ name: "ionicons/close", left: true, label: "Close" },
                { name: "ionicons/download-outline", left: false, label: "Save" }]
        delegate: Rectangle {
            id: viewerButton
            required property var modelData
            x: modelData.left ? 16 : host.width - width - 16
            y: 10
            width: 42
            height: 42
            radius: 21
            color: Qt.rgba(0, 0, 0, 0.55)
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: modelData.label
            function activate() {
                if (modelData.left)
                    ImageViewer.close()
                else
                    saveDialog.open()
            }
            Keys.onReturnPressed: activate()
            Keys.onSpacePressed: activate()
            Icon { anchors.centerIn: parent; name: parent.modelData.name; size: 22; color: "white" }
            FocusRing { radius: 24 }
            UiToolTip {
                text: viewerButton.modelData.label
                shown: viewerMouse.containsMouse || viewerButton.activeFocus
                pressed: viewerMouse.pressed
            }
            MouseArea { id: viewerMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: parent.activate() }
        }
    }

    FileDialog {
        id: saveDialog
        fileMode: FileDialog.SaveFile
        currentFile: "file:///" + files.suggestedImageName(host.source)
        onAccepted: {
            if (files.saveImage(host.source, selectedFile))
                return
            // An image from an address: saved from the loaded picture, at its own size.
            const target = selectedFile
            picture.grabToImage(result => result.saveToFile(target),
                                Qt.size(picture.implicitWidth, picture.implicitHeight))
        }
    }
}
