import QtQuick
import Tandry.Ui

// The full-window layer under a dialog: a black backdrop fading to 50 % while the content fades in and grows
// from 90 %, both over 200 ms. Pressing the backdrop asks the host, which closes only custom dialogs.
Item {
    id: base

    default property alias content: holder.data
    signal backdropPressed()

    anchors.fill: parent

    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: "black"
        opacity: 0
        NumberAnimation on opacity { from: 0; to: 0.5; duration: 200 }
        MouseArea { anchors.fill: parent; onClicked: base.backdropPressed() }
    }
    Item {
        id: holder
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
        opacity: 0
        scale: 0.9
        NumberAnimation on opacity { from: 0; to: 1; duration: 200 }
        NumberAnimation on scale { from: 0.9; to: 1; duration: 200 }
    }
}
