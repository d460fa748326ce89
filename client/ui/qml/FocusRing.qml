import QtQuick
import Tandry.Ui

// The one mark of the control that has the keyboard: a ring just outside its parent, shown while the parent
// has the active focus (or while `shown` says so, for a list that marks its current row).
Rectangle {
    property bool shown: parent ? parent.activeFocus : false

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    radius: 11
    z: 10
    color: "transparent"
    border.width: 2
    border.color: Theme.colors.primary
    visible: shown
}
