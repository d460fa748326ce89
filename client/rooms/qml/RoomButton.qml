import QtQuick
import Tandry.Ui

// A text button of the Rooms screens.
Rectangle {
    id: button
    property string text
    property bool danger: false
    property bool primary: false
    signal clicked()
    implicitWidth: label.implicitWidth + 28
    implicitHeight: 36
    radius: 8
    color: primary ? Theme.colors.rooms.accent : area.hovered ? Theme.colors.rooms.surface2 : Theme.colors.rooms.surface1
    opacity: enabled ? 1 : 0.5
    UiText {
        id: label
        anchors.centerIn: parent
        text: button.text
        size: 15
        weight: Font.DemiBold
        color: button.primary ? Theme.colors.rooms.onAccent : button.danger ? Theme.colors.rooms.danger : Theme.colors.rooms.text
    }
    PressArea { id: area; name: button.text; onActivated: button.clicked() }
}
