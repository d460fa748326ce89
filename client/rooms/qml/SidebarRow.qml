import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Rooms

// A channel or agent of the Rooms sidebar. A long press (400 ms), a right click, the menu key or Shift+F10
// opens its actions.
Rectangle {
    id: row
    required property var modelData
    required property int index
    property int pinnedCount: 0
    property var rows: null
    signal open()
    signal edit()

    objectName: "row:" + modelData.name
    height: 52
    radius: 8
    color: modelData.active ? Theme.colors.rooms.surface2 : area.hovered ? Theme.colors.rooms.surface1 : "transparent"

    // The open thread's row: filled, with the accent at its edge.
    Rectangle {
        objectName: "activeMark"
        visible: row.modelData.active
        x: 0
        width: 3
        height: parent.height - 16
        anchors.verticalCenter: parent.verticalCenter
        radius: 1.5
        color: Theme.colors.rooms.accent
    }

    property int dots: 0
    Timer { interval: 400; repeat: true; running: row.modelData.busy; onTriggered: row.dots = (row.dots + 1) % 4 }

    Item {
        id: lead
        x: 8
        width: 34
        height: parent.height
        UiText { visible: row.modelData.kind === "channel"; anchors.centerIn: parent; text: "#"; size: 20; weight: Font.DemiBold; color: Theme.colors.rooms.textDim }
        RoomAvatar { visible: row.modelData.kind === "agent"; anchors.centerIn: parent; size: 32; name: row.modelData.name; color: row.modelData.color || Theme.colors.rooms.accent; avatarUrl: row.modelData.avatarUrl; isAgent: true }
    }
    Column {
        anchors.left: lead.right
        anchors.leftMargin: 8
        anchors.right: trail.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        UiText { width: parent.width; elide: Text.ElideRight; text: row.modelData.name; size: 15; weight: row.modelData.unread > 0 ? Font.Bold : Font.Normal; color: Theme.colors.rooms.text }
        UiText {
            width: parent.width
            elide: Text.ElideRight
            text: row.modelData.busy ? "working" + ".".repeat(row.dots) : row.modelData.preview !== "" ? row.modelData.preview : row.modelData.detail
            size: 12
            color: row.modelData.busy ? Theme.colors.rooms.accent : Theme.colors.rooms.textFaint
        }
    }
    Item {
        id: trail
        anchors.right: parent.right
        anchors.rightMargin: 10
        width: 26
        height: parent.height
        Rectangle {
            visible: row.modelData.unread > 0
            objectName: "badge"
            anchors.centerIn: parent
            width: Math.max(20, badge.implicitWidth + 10)
            height: 20
            radius: 10
            color: row.modelData.mention ? Theme.colors.rooms.peach : Theme.colors.rooms.accent
            UiText { id: badge; anchors.centerIn: parent; text: row.modelData.badge; size: 11; weight: Font.Bold; color: Theme.colors.rooms.onAccent }
        }
        Rectangle { visible: row.modelData.unread === 0 && row.modelData.busy; anchors.centerIn: parent; width: 8; height: 8; radius: 4; color: Theme.colors.rooms.green }
        Icon { visible: row.modelData.unread === 0 && !row.modelData.busy && row.modelData.kind === "agent"; anchors.centerIn: parent; name: "ionicons/sparkles"; size: 12; color: Theme.colors.rooms.textFaint }
    }
    // Set by a long press, so that letting go does not also open the row.
    property bool held: false
    readonly property alias menu: menu
    PressArea {
        id: area
        objectName: "rowPress"
        name: (row.modelData.kind === "channel" ? "#" : "") + row.modelData.name
        onActivated: {
            if (row.held)
                row.held = false
            else
                row.open()
        }
        // The menu key, or Shift+F10 where a keyboard has none, opens the actions beside the row.
        Keys.onMenuPressed: row.openMenuByKeyboard()
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                event.accepted = true
                row.openMenuByKeyboard()
            }
        }
    }
    function openMenuByKeyboard() { menu.popup(row, 12, row.height - 4) }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: menu.popup()
    }
    // Above the row's press area, watching without taking the press: a hold opens the actions.
    LongPress {
        ms: 400
        onPressStarted: row.held = false
        onHeld: {
            row.held = true
            menu.popup()
        }
    }

    QQC.Menu {
        id: menu
        objectName: "rowMenu"
        title: (row.modelData.kind === "channel" ? "#" : "") + row.modelData.name
        onClosed: Qt.callLater(() => row.held = false)
        // The sheet's title: the channel or agent it acts on.
        QQC.MenuItem { objectName: "menuTitle"; text: menu.title; enabled: false; font.bold: true }
        QQC.MenuSeparator {}
        QQC.MenuItem { text: row.modelData.pinned ? "Unpin" : "Pin to top"; onTriggered: row.rows.togglePinned(row.modelData.kind, row.modelData.id) }
        QQC.MenuItem { visible: row.modelData.pinned && row.index > 0; height: visible ? implicitHeight : 0; text: "Move up"; onTriggered: row.rows.move(row.modelData.kind, row.modelData.id, -1) }
        QQC.MenuItem { visible: row.modelData.pinned && row.index < row.pinnedCount - 1; height: visible ? implicitHeight : 0; text: "Move down"; onTriggered: row.rows.move(row.modelData.kind, row.modelData.id, 1) }
        QQC.MenuItem { text: row.modelData.kind === "channel" ? "Edit name & agents" : "Edit agent"; onTriggered: row.edit() }
        QQC.MenuItem {
            objectName: "deleteItem"
            text: "Delete"
            // The model says when the row was the open one (openedRemoved): this row is gone by then.
            onTriggered: {
                const rows = row.rows
                const kind = row.modelData.kind
                const id = row.modelData.id
                Modal.confirm((kind === "channel" ? "Delete #" : "Delete ") + row.modelData.name + "?",
                              kind === "channel" ? "This removes the channel and its conversation."
                                                 : "This removes the agent and clears its conversation.",
                              { confirmText: "Delete", cancelText: "Cancel", destructive: true },
                              function (ok) { if (ok) rows.remove(kind, id) })
            }
        }
        QQC.MenuItem { text: "Cancel" }
    }
}
