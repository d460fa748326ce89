import QtQuick
import Tandry.Ui
import Tandry.Tools

// The message screen's title for a tool call: its icon and title, its subtitle below, centred.
Column {
    id: header

    property string icon
    property string title
    property string subtitle

    spacing: 1

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: header.icon
            size: 18
            color: Theme.colors.header.tint
        }
        UiText {
            objectName: "toolTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, header.width - 24)
            text: header.title
            textFormat: Text.PlainText
            size: 14
            weight: Font.Medium
            color: Theme.colors.header.tint
            // One line, however many the title has.
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    UiText {
        objectName: "toolSubtitle"
        visible: header.subtitle !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, header.width)
        text: header.subtitle
        textFormat: Text.PlainText
        size: 11
        color: Theme.colors.textSecondary
        // A many-line command keeps the bar one subtitle line tall.
        maximumLineCount: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }
}
