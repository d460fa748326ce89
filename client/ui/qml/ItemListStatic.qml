import QtQuick
import Tandry.Ui

// ItemList without scrolling: a column of groups on the grouped background with 16 points of space under
// the content, as tall as its content, for lists that sit inside another scrolling area.
Rectangle {
    id: list

    default property alias content: column.data

    color: Theme.colors.groupped.background
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight + 16

    Column {
        id: column
        width: list.width
    }
}
