import QtQuick
import Tandry.Ui
import Tandry.Rooms

// One list of the teams screen: its caps title with an add button, a hint, and a row per record with its
// edit and delete buttons.
Column {
    id: section
    property string title
    property string addName
    property string hint
    property string emptyText
    property string kind
    property string detailRole
    property var rows: []
    signal add()
    signal edit(var row)
    signal remove(var row)

    Item {
        width: parent.width
        height: 44
        FieldLabel { anchors.bottom: parent.bottom; text: section.title }
        IconButton {
            objectName: section.kind + "Add"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 2
            icon: "ionicons/add"
            name: section.addName
            iconSize: 20
            width: 32
            height: 32
            color: Theme.colors.rooms.textDim
            onClicked: section.add()
        }
    }
    UiText { width: parent.width; wrapMode: Text.Wrap; text: section.hint; size: 13; color: Theme.colors.rooms.textFaint; bottomPadding: 8 }
    UiText { visible: section.rows.length === 0; width: parent.width; text: section.emptyText; size: 14; color: Theme.colors.rooms.textDim; topPadding: 4; bottomPadding: 8 }
    Repeater {
        model: section.rows
        Rectangle {
            id: row
            required property var modelData
            objectName: section.kind + ":" + modelData.name
            width: section.width
            height: 64
            radius: 8
            color: area.hovered ? Theme.colors.rooms.surface1 : "transparent"
            Column {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - buttons.width - 24
                UiText { width: parent.width; elide: Text.ElideRight; text: row.modelData.name; size: 15; weight: Font.DemiBold; color: Theme.colors.rooms.text }
                UiText { width: parent.width; elide: Text.ElideRight; text: row.modelData[section.detailRole] + " · " + row.modelData.usage; size: 12; color: Theme.colors.rooms.textFaint }
            }
            // The edit button is the keyboard's way in; the row itself is a larger target for the pointer.
            PressArea { id: area; activeFocusOnTab: false; name: "Edit " + section.kind + " " + row.modelData.name; onActivated: section.edit(row.modelData) }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                IconButton { objectName: "edit"; icon: "ionicons/create-outline"; name: "Edit " + section.kind + " " + row.modelData.name; iconSize: 18; width: 34; height: 34; color: Theme.colors.rooms.textDim; onClicked: section.edit(row.modelData) }
                IconButton { objectName: "delete"; icon: "ionicons/trash-outline"; name: "Delete " + section.kind + " " + row.modelData.name; iconSize: 18; width: 34; height: 34; color: Theme.colors.rooms.danger; onClicked: section.remove(row.modelData) }
            }
            Rectangle { anchors.bottom: parent.bottom; x: 10; width: parent.width - 20; height: 1; color: Theme.colors.rooms.divider }
        }
    }
}
