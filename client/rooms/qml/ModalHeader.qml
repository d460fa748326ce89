import QtQuick
import Tandry.Ui

// The top line of a Rooms editor: a close button, the title and an optional action ("Save", "Create").
Rectangle {
    id: header

    property string title
    property string actionText
    property bool actionEnabled: true
    signal closeRequested()
    signal action()

    height: 52
    color: Theme.colors.rooms.sidebar

    IconButton {
        id: close
        objectName: "closeButton"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        icon: "ionicons/close"
        name: "Close"
        color: Theme.colors.rooms.text
        onClicked: header.closeRequested()
    }
    UiText {
        anchors.centerIn: parent
        text: header.title
        size: 17
        weight: Font.DemiBold
        color: Theme.colors.rooms.text
        elide: Text.ElideRight
        width: Math.min(implicitWidth, parent.width - 200)
    }
    Rectangle {
        visible: header.actionText !== ""
        objectName: "headerAction"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: actionLabel.implicitWidth + 24
        height: 32
        radius: 8
        color: header.actionEnabled ? Theme.colors.rooms.accent : Theme.colors.rooms.surface2
        UiText {
            id: actionLabel
            anchors.centerIn: parent
            text: header.actionText
            size: 15
            weight: Font.DemiBold
            color: header.actionEnabled ? Theme.colors.rooms.onAccent : Theme.colors.rooms.textFaint
        }
        PressArea {
            name: header.actionText
            enabled: header.actionEnabled
            onActivated: header.action()
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.colors.rooms.divider }
}
