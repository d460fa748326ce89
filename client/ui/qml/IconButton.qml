import QtQuick
import Tandry.Ui

// A button that shows only an icon. Its `name` is both what assistive tools read and the tooltip sighted
// people get, so every icon button must have one. A focus scope: it has the active focus while its press area does.
FocusScope {
    id: button

    property string icon
    property string name
    property int iconSize: 24
    property color color: Theme.colors.header.tint
    property real hitSlop: 0
    property bool busy: false
    property bool checked: false
    // A rounded fill behind the icon while hovered or checked.
    property bool filled: false
    property real radius: 8
    readonly property bool iconButton: true
    readonly property alias hovered: area.hovered
    readonly property alias pressed: area.pressed
    readonly property QtObject toolTip: area.toolTip
    signal clicked()

    implicitWidth: iconSize
    implicitHeight: iconSize
    Component.onCompleted: if (name === "") console.warn("IconButton " + icon + " has no name")

    Rectangle {
        visible: button.filled
        anchors.fill: parent
        radius: button.radius
        color: button.checked || area.hovered ? Theme.colors.surfacePressed : "transparent"
    }
    Icon {
        anchors.centerIn: parent
        visible: !button.busy
        name: button.icon
        size: button.iconSize
        color: button.enabled ? button.color : Qt.alpha(button.color, 0.4)
    }
    Spinner {
        anchors.centerIn: parent
        visible: button.busy
        width: button.iconSize
        height: button.iconSize
    }
    PressArea {
        id: area
        objectName: "iconButtonArea"
        focus: true
        name: button.name
        tip: true
        radius: button.radius
        hitSlop: button.hitSlop
        // Stays true while it holds the focus: Qt refuses to drop it then, and moves the focus on by itself.
        activeFocusOnTab: activeFocus || (button.enabled && button.visible)
        onActivated: if (!button.busy) button.clicked()
    }
}
