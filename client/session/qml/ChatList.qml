import QtQuick
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Tandry.Ui
import Tandry.Session
import Tandry.Cards

// One session's messages, newest at the bottom just above the composer. Only the rows near the visible part
// exist. It follows new messages while the view is within 10 points of the newest end, and otherwise keeps
// what the user reads in place. A sideways drag to the left reveals each message's time.
ListView {
    id: list

    property var rows: null
    property var metadata: null
    property string sessionId
    property var client: null
    property bool controlledByUser: false
    property real farEndSpace: 32
    // The cards' shift while the times are revealed (0 at rest, down to -72).
    property real revealShift: 0
    readonly property real revealOpacity: ChatSupport.revealOpacity(revealShift)
    readonly property real distanceFromNewest: Math.max(0, (originY + contentHeight) - (contentY + height))
    // Set when a newer message is about to arrive while the newest end is in view: the view then follows it.
    property bool followPending: false

    // The keyboard's way back from a prompt on a card: returnKeyboard() gives it to the composer's field,
    // tabOutOfPrompt() to the control after the field. Both are set by the screen.
    property var returnKeyboard: null
    property var tabOutOfPrompt: null

    // The first control of the newest prompt still waiting for an answer among the rows that exist, or null.
    function pendingPromptStop() {
        let best = null
        let bestIndex = -1
        const rows = contentItem.children
        for (let i = 0; i < rows.length; ++i) {
            const row = rows[i]
            if (row.index === undefined || (bestIndex >= 0 && row.index >= bestIndex))
                continue
            const stop = promptStopIn(row)
            if (stop) {
                best = stop
                bestIndex = row.index
            }
        }
        return best
    }

    function promptStopIn(item) {
        if (!item || !item.visible)
            return null
        if (item.objectName === "permissionFooter")
            return item.firstStop()
        const children = item.children
        for (let i = 0; i < children.length; ++i) {
            const stop = promptStopIn(children[i])
            if (stop)
                return stop
        }
        return null
    }

    objectName: "chatList"
    model: rows
    verticalLayoutDirection: ListView.BottomToTop
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    reuseItems: true
    cacheBuffer: 600
    clip: true
    pixelAligned: true

    // Otherwise the row in the middle of the view and its offset from the top, held while the list lays the
    // new rows out, so that newer rows arriving below do not move what the user reads.
    property Item anchorItem: null
    property real anchorOffset: 0

    Connections {
        target: list.rows
        function onRowsAboutToBeInserted(parent, first, last) {
            if (first !== 0)
                return // older messages load above: the rows in view stay where they are
            if (list.distanceFromNewest <= 10) {
                list.followPending = true
                return
            }
            const index = list.indexAt(list.width / 2, list.contentY + list.height / 2)
            const item = index >= 0 ? list.itemAtIndex(index) : null
            if (item) {
                list.anchorItem = item
                list.anchorOffset = item.y - list.contentY
                anchorRelease.restart()
            }
        }
        function onRowsInserted(parent, first, last) {
            if (list.followPending)
                laterFollowNewest.schedule()
            else
                list.keepAnchor()
        }
    }
    Connections {
        target: list.anchorItem
        function onYChanged() { list.keepAnchor() }
        function onHeightChanged() { list.keepAnchor() }
    }
    Timer { id: anchorRelease; interval: 400; onTriggered: list.anchorItem = null }
    onMovementStarted: {
        anchorItem = null
        settling = false
    }
    onHeightChanged: {
        anchorItem = null
        if (settling)
            laterKeepNewest.schedule()
    }

    function followNewest() {
        followPending = false
        positionViewAtBeginning()
        settling = true
        settleTimer.restart()
    }

    // At the newest end the view stays there while the rows settle, just after the list opens and after it
    // follows a new message: the first rows' heights replace the list's estimate and cards grow as their
    // bodies load, which would otherwise leave the newest rows hidden below the view (or the view at the
    // oldest). Any movement of the user's ends it.
    property bool settling: true
    Timer { id: settleTimer; interval: 600; running: true; onTriggered: list.settling = false }
    // Dropped with the list: a session screen closed with these still queued never runs them.
    DeferredCall { id: laterFollowNewest; onTriggered: list.followNewest() }
    DeferredCall { id: laterKeepNewest; onTriggered: list.keepNewest() }
    onContentHeightChanged: if (settling) laterKeepNewest.schedule()
    onOriginYChanged: if (settling) laterKeepNewest.schedule()
    function keepNewest() {
        if (settling && !moving && (originY + contentHeight) - (contentY + height) > 0.5)
            positionViewAtBeginning()
    }
    function keepAnchor() {
        if (anchorItem && Math.abs(anchorItem.y - contentY - anchorOffset) > 0.5)
            contentY = anchorItem.y - anchorOffset
    }

    // At the composer end: the notice that the terminal holds the permissions, or a little space.
    header: Item {
        width: list.width
        height: list.controlledByUser ? notice.height + 12 : 6
        Rectangle {
            id: notice
            objectName: "controlledByUserNotice"
            visible: list.controlledByUser
            // Within the cards' column, 32 from each side of it.
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 6 }
            width: Math.min(parent.width, Typography.maxWidth) - 64
            height: noticeRow.implicitHeight + 20
            radius: 8
            color: Theme.colors.box.warning.background
            border.width: 1
            border.color: Theme.colors.box.warning.border
            RowLayout {
                id: noticeRow
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                spacing: 8
                Icon { Layout.preferredWidth: 18; Layout.preferredHeight: 18; name: "ionicons/information-circle-outline"; size: 18; color: Theme.colors.box.warning.text }
                UiText {
                    Layout.fillWidth: true
                    text: "Permissions shown in terminal only. Reset or send a message to control from app."
                    size: 13
                    wrapMode: Text.Wrap
                    color: Theme.colors.box.warning.text
                }
            }
        }
    }
    // At the far end: room to scroll the oldest message clear of the header.
    footer: Item { width: list.width; height: list.farEndSpace }

    // One pool of rows per kind of message, so that a row taken from the pool for another message keeps its card
    // and only rebinds it.
    delegate: DelegateChooser {
        role: "kind"
        DelegateChoice { roleValue: "user-text"; ChatRow { view: list } }
        DelegateChoice { roleValue: "agent-text"; ChatRow { view: list } }
        DelegateChoice { roleValue: "tool-call"; ChatRow { view: list } }
        DelegateChoice { ChatRow { view: list } }
    }

    // The sideways drag that reveals the times: left only, at most 72 points; back to rest in 180 ms.
    DragHandler {
        id: reveal
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        dragThreshold: 20
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad | PointerDevice.TouchScreen
        onTranslationChanged: if (active) list.revealShift = ChatSupport.revealShift(translation.x)
        onActiveChanged: if (!active) settle.restart()
    }
    NumberAnimation { id: settle; target: list; property: "revealShift"; to: 0; duration: 180; easing.type: Easing.OutCubic }
}
