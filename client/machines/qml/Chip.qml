import QtQuick
import QtQuick.Layouts
import Tandry.Ui

// A small rounded button with an icon and a text: the join choice under the composer.
Rectangle {
    id: chip

    property string icon
    property string text
    property bool enabled_: true
    property bool mono: false
    signal clicked()

    implicitHeight: 32
    // Its own width only: a layout cuts it to the room there is (reading the parent's width here loops while a
    // layout is still measuring and left the chip zero wide).
    implicitWidth: row.implicitWidth + 20
    radius: 16
    color: mouse.pressed ? Theme.colors.surfacePressed : mouse.containsMouse ? Theme.colors.surfaceHighest : Theme.colors.surfaceHigh
    opacity: enabled_ ? 1 : 0.5
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: if (enabled_) clicked()
    Keys.onSpacePressed: if (enabled_) clicked()

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 10; rightMargin: 10 }
        spacing: 6
        Icon { visible: chip.icon !== ""; name: chip.icon; size: 15; Layout.preferredWidth: 15; Layout.preferredHeight: 15; color: Theme.colors.textSecondary }
        UiText {
            Layout.fillWidth: true
            text: chip.text
            size: 13
            face: chip.mono ? Typography.mono : Typography.body
            color: Theme.colors.text
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
    }
    FocusRing { radius: chip.radius + 3 }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: chip.enabled_ ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (chip.enabled_) chip.clicked()
    }
}
