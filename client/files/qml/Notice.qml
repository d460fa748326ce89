import QtQuick
import Tandry.Ui

// A centred notice: a large icon, a title and an optional line of detail.
Column {
    property string icon
    property string title
    property string detail

    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 360)
    spacing: 8

    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: parent.icon
        size: 48
        color: Theme.colors.textSecondary
    }
    UiText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: parent.title
        face: Typography.header
        size: 17
        wrapMode: Text.Wrap
        color: Theme.colors.text
    }
    UiText {
        visible: parent.detail !== ""
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: parent.detail
        size: 14
        wrapMode: Text.Wrap
        color: Theme.colors.textSecondary
    }
}
