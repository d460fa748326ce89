import QtQuick
import Tandry.Ui

// A scrolling column of groups on the grouped background, 16 points of space under the content. With
// `refreshEnabled`, pulling the list down past its top and letting go asks for a refresh (refreshRequested);
// a spinner shows above the content while `refreshing`.
Flickable {
    id: list

    default property alias content: column.data
    property bool refreshEnabled: false
    property bool refreshing: false
    // How far the list is pulled past its top right now.
    readonly property real pulledBy: Math.max(0, -contentY - topMargin)
    signal refreshRequested()

    contentWidth: width
    contentHeight: column.implicitHeight + 16
    clip: true
    boundsBehavior: refreshEnabled ? Flickable.DragOverBounds : Flickable.StopAtBounds
    topMargin: refreshEnabled && refreshing ? 48 : 0

    onDragEnded: {
        if (refreshEnabled && UiRules.pullStartsRefresh(pulledBy, refreshing))
            refreshRequested()
    }

    Rectangle { parent: list; anchors.fill: parent; z: -1; color: Theme.colors.groupped.background }

    Spinner {
        objectName: "refreshSpinner"
        parent: list
        visible: list.refreshEnabled && (list.refreshing || list.pulledBy > 0)
        anchors.horizontalCenter: parent.horizontalCenter
        y: list.refreshing ? 12 : Math.min(list.pulledBy, 64) / 2 - 12
        width: 24
        height: 24
        opacity: list.refreshing ? 1 : Math.min(1, list.pulledBy / 64)
        color: Theme.colors.textSecondary
    }

    Column {
        id: column
        width: list.width
    }
}
