import QtQuick
import Tandry.Ui

// A scrolling column of groups on the grouped background, 16 points of space under the content.
Flickable {
    id: list

    default property alias content: column.data

    contentWidth: width
    contentHeight: column.implicitHeight + 16
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Rectangle { parent: list; anchors.fill: parent; z: -1; color: Theme.colors.groupped.background }

    Column {
        id: column
        width: list.width
    }
}
