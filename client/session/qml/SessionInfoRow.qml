import QtQuick
import Tandry.Ui

// One row of the session info screen, from the model's map: a tinted icon, title, subtitle and detail.
// Pressable rows take keyboard focus (Tab) and answer Enter and Space.
ItemRow {
    id: row

    property var entry: ({})
    signal activated(string key)

    objectName: "row_" + (entry.key || "")
    title: entry.title || ""
    subtitle: entry.subtitle || ""
    detail: entry.detail || ""
    // Names and labels come from other accounts: never markup.
    textFormat: Text.PlainText
    pressable: !!entry.pressable
    loading: !!entry.loading
    destructive: !!entry.destructive
    activeFocusOnTab: pressable
    subtitleLines: 3
    leftElement: Component {
        Item {
            width: 32
            height: 32
            Icon {
                anchors.centerIn: parent
                size: 29
                name: row.entry.icon || ""
                color: row.entry.iconColor ? row.entry.iconColor
                     : row.destructive ? Theme.colors.textDestructive : Theme.colors.textSecondary
            }
        }
    }
    onPressed: activated(entry.key)
    Keys.onReturnPressed: if (pressable && !loading) activated(entry.key)
    Keys.onEnterPressed: if (pressable && !loading) activated(entry.key)
    Keys.onSpacePressed: if (pressable && !loading) activated(entry.key)

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: 12
        color: "transparent"
        visible: row.activeFocus
        border.width: 2
        border.color: Theme.colors.textLink
    }
}
