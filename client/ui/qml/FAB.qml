import QtQuick
import Tandry.Ui

// The floating add button, 16 points from the right and bottom edges of its parent.
Rectangle {
    id: fab

    property real bottomInset: 0
    signal pressed()

    width: 56
    height: 56
    radius: 20
    anchors { right: parent ? parent.right : undefined; bottom: parent ? parent.bottom : undefined; rightMargin: 16; bottomMargin: 16 + bottomInset }
    color: mouse.pressed ? Theme.colors.fab.backgroundPressed : Theme.colors.fab.background
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "New"
    Accessible.onPressAction: fab.pressed()

    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: parent.radius
        color: Qt.rgba(0, 0, 0, Theme.shadowOpacity)
    }
    Icon { anchors.centerIn: parent; name: "ionicons/add"; color: Theme.colors.fab.icon; size: 24 }
    FocusRing { radius: fab.radius + 3 }
    UiToolTip { text: fab.Accessible.name; shown: mouse.containsMouse || fab.activeFocus; pressed: mouse.pressed }
    MouseArea { id: mouse; anchors.fill: parent; hoverEnabled: true; onClicked: fab.pressed() }
    Keys.onReturnPressed: fab.pressed()
    Keys.onSpacePressed: fab.pressed()
}
