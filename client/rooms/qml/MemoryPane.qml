import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Rooms

// What each agent of the thread keeps in mind for it, to read and correct. The notes are copied when the
// pane opens, so a note an agent adds meanwhile never replaces what is being typed; Save writes only the
// agents whose notes were changed here.
Rectangle {
    id: pane
    property var model: null
    property var items: []
    // Set once the focus is inside (a hidden focused button would keep it).
    property bool opened: false
    signal closed()

    visible: false
    color: Theme.colors.rooms.bg
    Keys.onEscapePressed: close()

    function open() {
        // Made afresh: what was typed before a Close is not shown again as if it were stored.
        items = []
        items = model ? model.memories() : []
        visible = true
        header.forceActiveFocus()
        Qt.callLater(() => { if (notes.count > 0) notes.itemAt(0).field.forceActiveFocus() })
        opened = true
    }
    function close() {
        closed()
        opened = false
        visible = false
    }
    function save() {
        for (let i = 0; i < notes.count; ++i) {
            const item = notes.itemAt(i)
            if (item.field.text !== item.modelData.text)
                model.saveMemory(item.modelData.agentId, item.field.text)
        }
        close()
    }
    MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }

    ModalHeader {
        id: header
        objectName: "memoryHeader"
        width: parent.width
        title: "Memory"
        actionText: pane.items.length > 0 ? "Save" : ""
        onCloseRequested: pane.close()
        onAction: pane.save()
    }
    QQC.ScrollView {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: availableWidth
        Column {
            x: 20
            width: Math.min(pane.width - 40, 640)
            topPadding: 8
            bottomPadding: 24
            spacing: 6
            UiText {
                width: parent.width
                wrapMode: Text.Wrap
                text: pane.items.length === 0 ? "This thread has no agents."
                                              : "Each agent's notes for this thread go with every message it gets here. Agents add to them as they work; you can correct or clear them."
                size: 13
                color: Theme.colors.rooms.textFaint
            }
            Repeater {
                id: notes
                model: pane.items
                Column {
                    id: note
                    required property var modelData
                    readonly property alias field: field
                    objectName: "memory:" + modelData.name
                    width: parent.width
                    spacing: 6
                    topPadding: 10
                    Row {
                        spacing: 8
                        RoomAvatar { size: 26; name: note.modelData.name; color: note.modelData.color || Theme.colors.rooms.accent; avatarUrl: note.modelData.avatarUrl }
                        UiText { anchors.verticalCenter: parent.verticalCenter; text: note.modelData.name; size: 15; weight: Font.DemiBold; color: Theme.colors.rooms.text }
                    }
                    QQC.TextArea {
                        id: field
                        objectName: "memoryField"
                        width: parent.width
                        height: Math.max(96, implicitHeight)
                        Accessible.name: "Memory of " + note.modelData.name
                        text: note.modelData.text
                        wrapMode: TextEdit.Wrap
                        color: Theme.colors.rooms.text
                        placeholderText: "Nothing remembered yet."
                        placeholderTextColor: Theme.colors.rooms.textFaint
                        font.pixelSize: 14
                        // Tab moves on rather than typing a tab into the notes.
                        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        background: Rectangle { radius: 8; color: Theme.colors.rooms.surface1; border.width: field.activeFocus ? 2 : 1; border.color: field.activeFocus ? Theme.colors.rooms.accent : Theme.colors.rooms.divider }
                    }
                }
            }
        }
    }
}
