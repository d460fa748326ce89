import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui

// A one-line field of the Rooms editors.
QQC.TextField {
    id: field
    property string label
    Accessible.name: label !== "" ? label : placeholderText
    color: Theme.colors.rooms.text
    placeholderTextColor: Theme.colors.rooms.textFaint
    selectByMouse: true
    font.pixelSize: 15
    leftPadding: 12
    rightPadding: 12
    implicitHeight: 40
    background: Rectangle {
        radius: 8
        color: Theme.colors.rooms.surface1
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.colors.rooms.accent : Theme.colors.rooms.divider
    }
}
