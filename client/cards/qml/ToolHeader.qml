import QtQuick
import Tandry.Ui
import Tandry.Cards

// The title of the message screen's navigation bar for a tool call: icon, title and subtitle, centred.
Column {
    id: header

    property var tool: ({})
    property color tint: Theme.colors.header.tint

    spacing: 1

    ToolCardModel {
        id: cardModel
        tool: header.tool || ({})
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: cardModel.header.icon || ""
            size: 18
            color: header.tint
        }
        UiText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, header.width - 24)
            text: cardModel.header.title || ""
            textFormat: Text.PlainText
            size: 14
            weight: Font.Medium
            color: header.tint
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    UiText {
        visible: text !== ""
        width: header.width
        horizontalAlignment: Text.AlignHCenter
        text: cardModel.header.subtitle || ""
        textFormat: Text.PlainText
        size: 11
        color: Theme.colors.textSecondary
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
