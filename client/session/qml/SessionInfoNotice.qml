import QtQuick
import Tandry.Ui

// A centred icon with a title and a line below it: loading, deleted, invalid link.
Column {
    id: notice

    property string icon
    property color iconColor: Theme.colors.textSecondary
    property string title
    property color titleColor: Theme.colors.text
    property string detail

    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 420)
    spacing: 10

    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: notice.icon
        size: 48
        color: notice.iconColor
    }
    UiText {
        objectName: "noticeTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: notice.title
        textFormat: Text.PlainText
        face: Typography.header
        size: 16
        wrapMode: Text.Wrap
        color: notice.titleColor
    }
    UiText {
        objectName: "noticeDetail"
        visible: notice.detail !== ""
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: notice.detail
        textFormat: Text.PlainText
        size: 14
        wrapMode: Text.Wrap
        color: Theme.colors.textSecondary
    }
}
