import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Dialogs
import Tandry.Ui
import Tandry.Rooms

// "Choose from device": the program's file dialog for one picture, then a square to move and size over it.
// What is chosen comes back by picked() as a 256-pixel JPEG data URI; cancelling either step changes nothing.
// It covers the editor it sits in while the square is shown, and keeps the keyboard until it closes.
FocusScope {
    id: picker

    property url file
    // The square: its left and top as fractions of the picture's width and height, its side as a fraction of
    // the picture's shorter side.
    property real cropLeft: 0
    property real cropTop: 0
    property real side: 1
    readonly property bool cropping: visible
    readonly property bool loaded: photo.status === Image.Ready
    readonly property alias dialog: dialog
    readonly property alias frame: frame
    signal picked(string dataUri)
    signal closed()

    visible: false

    function open() { dialog.open() }
    // The square over `url`: the largest one, in the middle.
    function crop(url) {
        file = url
        side = 1
        visible = true
        forceActiveFocus()
    }
    function centre() {
        const edge = shorter()
        cropLeft = photo.width > 0 ? (photo.width - edge) / 2 / photo.width : 0
        cropTop = photo.height > 0 ? (photo.height - edge) / 2 / photo.height : 0
    }
    function shorter() { return Math.min(photo.width, photo.height) }
    function edge() { return side * shorter() }
    function moveTo(x, y) {
        if (photo.width <= 0 || photo.height <= 0)
            return
        cropLeft = Math.max(0, Math.min(x, photo.width - edge())) / photo.width
        cropTop = Math.max(0, Math.min(y, photo.height - edge())) / photo.height
    }
    function resize(fraction) {
        // Sized about its middle, kept inside the picture.
        const middleX = cropLeft * photo.width + edge() / 2
        const middleY = cropTop * photo.height + edge() / 2
        side = Math.max(0.2, Math.min(1, fraction))
        moveTo(middleX - edge() / 2, middleY - edge() / 2)
    }
    function close() {
        visible = false
        file = ""
        closed()
    }
    function choose() {
        if (!loaded)
            return
        const uri = RoomAttachments.avatarDataUri(file, cropLeft, cropTop, edge() / photo.width)
        close()
        if (uri !== "")
            picked(uri)
    }

    Keys.onEscapePressed: close()
    Keys.onReturnPressed: choose()
    Keys.onEnterPressed: choose()
    Keys.onPressed: (event) => {
        const step = Math.max(4, shorter() / 40)
        const x = cropLeft * photo.width
        const y = cropTop * photo.height
        if (event.key === Qt.Key_Left) moveTo(x - step, y)
        else if (event.key === Qt.Key_Right) moveTo(x + step, y)
        else if (event.key === Qt.Key_Up) moveTo(x, y - step)
        else if (event.key === Qt.Key_Down) moveTo(x, y + step)
        else if (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal) resize(side + 0.05)
        else if (event.key === Qt.Key_Minus) resize(side - 0.05)
        else return
        event.accepted = true
    }

    FileDialog {
        id: dialog
        title: "Choose a picture"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"]
        onAccepted: picker.crop(selectedFile)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.rooms.bg
        // Nothing under the picker takes a press or the hover.
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }
    }

    ModalHeader {
        id: header
        width: parent.width
        title: "Move and Scale"
        actionText: "Choose"
        actionEnabled: picker.loaded
        onCloseRequested: picker.close()
        onAction: picker.choose()
    }

    Item {
        id: stage
        anchors.top: header.bottom
        anchors.bottom: controls.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24

        Image {
            id: photo
            objectName: "avatarPhoto"
            readonly property real fit: implicitWidth > 0 && implicitHeight > 0
                                        ? Math.min(stage.width / implicitWidth, stage.height / implicitHeight) : 0
            anchors.centerIn: parent
            width: implicitWidth * fit
            height: implicitHeight * fit
            source: picker.file
            autoTransform: true
            asynchronous: true
            // Enough to frame the picture; the chosen square is cut from the file itself.
            sourceSize: Qt.size(2048, 2048)
            fillMode: Image.Stretch
            onStatusChanged: if (status === Image.Ready) picker.centre()

            // Dimmed outside the square.
            Repeater {
                model: [
                    { x: 0, y: 0, w: photo.width, h: frame.y },
                    { x: 0, y: frame.y + frame.height, w: photo.width, h: photo.height - frame.y - frame.height },
                    { x: 0, y: frame.y, w: frame.x, h: frame.height },
                    { x: frame.x + frame.width, y: frame.y, w: photo.width - frame.x - frame.width, h: frame.height }
                ]
                Rectangle {
                    required property var modelData
                    x: modelData.x; y: modelData.y; width: modelData.w; height: Math.max(0, modelData.h)
                    color: Qt.rgba(0, 0, 0, 0.55)
                }
            }
            Rectangle {
                id: frame
                objectName: "avatarSquare"
                visible: picker.loaded
                x: picker.cropLeft * photo.width
                y: picker.cropTop * photo.height
                width: picker.edge()
                height: width
                color: "transparent"
                border.width: 2
                border.color: "white"
                // The avatar's own rounded corners, for how it will show.
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 2
                    radius: width / 3
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.6)
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                    property point start
                    property point from
                    onPressed: (mouse) => {
                        start = mapToItem(photo, mouse.x, mouse.y)
                        from = Qt.point(frame.x, frame.y)
                    }
                    onPositionChanged: (mouse) => {
                        const at = mapToItem(photo, mouse.x, mouse.y)
                        picker.moveTo(from.x + at.x - start.x, from.y + at.y - start.y)
                    }
                }
            }
            WheelHandler {
                onWheel: (event) => picker.resize(picker.side * Math.pow(1.0015, event.angleDelta.y))
            }
        }
        UiText {
            visible: photo.status === Image.Error
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "This file is not a picture Tandry can read."
            size: 15
            color: Theme.colors.rooms.textDim
        }
    }

    Column {
        id: controls
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 48, 420)
        bottomPadding: 20
        spacing: 6
        UiText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Drag the square, or use the arrow keys; the slider sets its size."
            size: 13
            color: Theme.colors.rooms.textFaint
            wrapMode: Text.Wrap
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Icon { name: "ionicons/image-outline"; size: 14; color: Theme.colors.rooms.textDim; anchors.verticalCenter: parent.verticalCenter }
            QQC.Slider {
                id: size
                objectName: "avatarSize"
                width: controls.width - 80
                from: 0.2
                to: 1
                value: picker.side
                enabled: picker.loaded
                Accessible.name: "Size of the square"
                onMoved: picker.resize(value)
                FocusRing { radius: 8 }
            }
            Icon { name: "ionicons/image-outline"; size: 22; color: Theme.colors.rooms.textDim; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
