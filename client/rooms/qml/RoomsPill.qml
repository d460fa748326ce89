import QtQuick
import Tandry.Ui

// A small label in a rounded box ("AGENT", "AUTO", a reaction).
Rectangle {
    property alias text: label.text
    property color textColor: Theme.colors.rooms.textDim
    property real textSize: 10
    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 4
    radius: 4
    color: Theme.colors.rooms.surface2
    UiText { id: label; anchors.centerIn: parent; size: parent.textSize; weight: Font.DemiBold; color: parent.textColor }
}
