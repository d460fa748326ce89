import QtQuick
import Tandry.Ui
import Tandry.Text

// One task: a round check box, the title on one line, a mark while a change of it waits for the server, and
// a drag handle.
Rectangle {
    id: row

    property string taskId
    property string title
    property bool done: false
    property bool unsaved: false
    signal toggled()
    signal opened()

    height: 56
    radius: 8
    color: Theme.colors.surfaceHighest
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: unsaved ? title + ", " + Translations.t("tasks.notSaved") : title
    Keys.onReturnPressed: opened()
    Keys.onSpacePressed: toggled()
    FocusRing { radius: 10 }

    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: row.opened() }

    Rectangle {
        id: check
        objectName: "check:" + row.taskId
        width: 24; height: 24; radius: 12
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        border.width: 2
        border.color: row.done ? Theme.colors.success : Theme.colors.textSecondary
        color: row.done ? Theme.colors.success : "transparent"
        Icon { anchors.centerIn: parent; visible: row.done; name: "ionicons/checkmark"; color: "white"; size: 16 }
        MouseArea { anchors.fill: parent; anchors.margins: -8; cursorShape: Qt.PointingHandCursor; onClicked: row.toggled() }
    }
    UiText {
        id: label
        anchors { left: check.right; leftMargin: 12; right: unsavedMark.visible ? unsavedMark.left : handle.left; verticalCenter: parent.verticalCenter }
        text: row.title
        size: 18
        elide: Text.ElideRight
        maximumLineCount: 1
        color: row.done ? Theme.colors.textSecondary : Theme.colors.text
        opacity: row.done ? 0.6 : 1
    }
    // Struck through when done (the kit's text keeps its own font).
    Rectangle {
        visible: row.done
        anchors { left: label.left; verticalCenter: label.verticalCenter }
        width: Math.min(label.contentWidth, label.width)
        height: 1
        color: Theme.colors.textSecondary
    }
    // Not saved yet: a change of this task waits for the server.
    Item {
        id: unsavedMark
        objectName: "unsaved:" + row.taskId
        visible: row.unsaved
        width: visible ? 28 : 0
        height: parent.height
        anchors.right: handle.left
        Icon { anchors.centerIn: parent; name: "ionicons/cloud-offline-outline"; color: Theme.colors.box.warning.text; size: 20 }
        HoverHandler { id: unsavedHover }
        UiToolTip { shown: unsavedHover.hovered || row.activeFocus; text: Translations.t("tasks.notSaved") }
    }
    Item {
        id: handle
        width: 48; height: parent.height
        anchors.right: parent.right
        Icon { anchors.centerIn: parent; name: "ionicons/reorder-three-outline"; color: Theme.colors.textSecondary; size: 22 }
    }
}
