import QtQuick
import Tandry.Ui
import Tandry.Cards

// One row of the chat list: the day line above a message's card, and its clock time while the times are
// revealed. Rows are re-used for other messages of the same kind as the list scrolls: whatever a row shows of
// its own (opened output, focus, a running mark) is put back when it leaves the view, so that the message it
// shows next starts as a freshly made row would.
Item {
    id: row

    // The list the row belongs to.
    required property ListView view
    required property int index
    required property var message
    required property string separator
    required property string clockTime
    required property string messageId
    required property var plainBody

    width: row.view.width
    // Heights are bound directly (no positioner, whose layout waits for the next frame), so that the list
    // knows each row's size as soon as it is made and creates only the rows it shows.
    height: separatorHeight + cardBox.height
    readonly property real separatorHeight: row.separator !== "" ? separator.implicitHeight + 16 : 0

    // The day line and the clock time are made only for the rows that show them.
    Loader {
        id: separator
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        active: row.separator !== ""
        sourceComponent: UiText {
            objectName: "daySeparator"
            text: row.separator
            size: 12
            weight: Font.DemiBold
            color: Theme.colors.textSecondary
        }
    }

    Item {
        id: cardBox
        y: row.separatorHeight
        width: Math.min(row.width, Typography.maxWidth)
        x: (row.width - width) / 2
        height: Math.max(card.height, 1)
        MessageView {
            id: card
            x: 16 + row.view.revealShift
            width: parent.width - 32
            height: implicitHeight
            message: row.message
            plainBody: row.plainBody
            metadata: row.view.metadata
            sessionId: row.view.sessionId
            client: row.view.client
        }
        Loader {
            anchors { right: parent.right; top: parent.top; topMargin: 8 }
            width: 60
            active: row.view.revealOpacity > 0
            sourceComponent: UiText {
                objectName: "clockTime"
                horizontalAlignment: Text.AlignHCenter
                opacity: row.view.revealOpacity
                text: row.clockTime
                size: 11
                color: Theme.colors.textSecondary
            }
        }
    }

    // Output a user opened with "show all" closes again.
    function closeAll(item) {
        if (item.showAll === true)
            item.showAll = false
        const children = item.children
        for (let i = 0; i < children.length; ++i)
            closeAll(children[i])
    }

    // Left the view for the list's pool: hidden, so that its animations and clocks stop, and without the
    // keyboard (which goes back to the composer).
    ListView.onPooled: {
        if (row.activeFocus && row.view.returnKeyboard)
            row.view.returnKeyboard()
        row.visible = false
    }
    ListView.onReused: {
        row.closeAll(row)
        row.visible = true
    }
}
