import QtQuick
import QtQuick.Controls as QQC

// The thin sideways scroll bar of wide code and tables: a grey thumb on a transparent track, shown only when there
// is something to scroll.
QQC.ScrollBar {
    id: bar

    property bool needed: false

    policy: needed ? QQC.ScrollBar.AlwaysOn : QQC.ScrollBar.AlwaysOff
    visible: needed
    height: 6
    padding: 0
    contentItem: Rectangle {
        implicitHeight: 6
        radius: 3
        color: Qt.rgba(142 / 255, 142 / 255, 147 / 255, bar.hovered || bar.pressed ? 0.9 : 0.6)
    }
}
