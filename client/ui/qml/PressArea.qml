import QtQuick
import Tandry.Ui

// What turns a drawn shape into a button: it fills its parent, is reached by Tab with the focus ring around
// it, and reports a click, Return, Enter or Space as activated(). `name` is what assistive tools read out;
// with `tip` set it also shows as a tooltip (a control that shows no words of its own needs one).
Item {
    id: area

    property string name
    property bool tip: false
    // The corner radius of the shape it covers; the ring follows it.
    property real radius: 8
    property real hitSlop: 0
    readonly property alias hovered: mouse.containsMouse
    readonly property alias pressed: mouse.pressed
    // The tooltip while `tip` is set (made only then: press areas are many, tooltips few).
    readonly property QtObject toolTip: tipHolder.item ? tipHolder.item.tip : null
    signal activated()

    anchors.fill: parent
    activeFocusOnTab: activeFocus || enabled
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: activated()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            area.activated()
        }
    }

    FocusRing { radius: area.radius + 3 }
    Loader {
        id: tipHolder
        anchors.fill: parent
        active: area.tip
        sourceComponent: Item {
            readonly property alias tip: tip
            UiToolTip {
                id: tip
                parent: area
                text: area.name
                shown: area.hovered || area.activeFocus
                pressed: area.pressed
            }
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        anchors.margins: -area.hitSlop
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: area.activated()
    }
}
