import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Dialogs
import Tandry.Ui
import Tandry.Rooms

// One Rooms thread: header, pinned bar, messages, working agents and the composer; the thread view and the
// canvas and the agents' memory open over it.
Rectangle {
    id: screen

    property var client: null
    property string channelId
    property string agentId
    property bool shown: true
    readonly property alias model: room
    readonly property alias memoryPane: memoryPane
    readonly property alias composer: composer
    property string replyToId
    property string threadRootId
    // The message whose action bar a long press left open (where no mouse hovers); empty for none.
    property string heldMessageId
    property bool canvasOpen: false
    property bool liveOpen: false
    signal navigate(string path)
    signal closed()

    color: Theme.colors.rooms.bg

    RoomScreenModel {
        id: room
        rooms: screen.client ? screen.client.rooms : null
        channelId: screen.channelId
        agentId: screen.agentId
        shown: screen.shown && screen.visible
    }
    Timer {
        // What the agents do is asked for while they work.
        interval: 1800
        repeat: true
        running: room.working.length > 0
        onTriggered: room.refreshWorking()
    }

    // What is typed stays with its thread: opening another thread keeps the draft here and shows that one's.
    property var drafts: ({})
    property string draftThread
    // An opened thread is there to be written in: typing goes to its composer.
    function focusComposer() { if (room.threadId !== "" && screen.visible) composer.focusField() }
    Component.onCompleted: {
        draftThread = room.threadId
        Qt.callLater(focusComposer)
    }
    Connections {
        target: room
        function onChanged() {
            if (room.threadId === screen.draftThread)
                return
            if (screen.draftThread !== "")
                screen.drafts[screen.draftThread] = { text: composer.text, images: composer.images, files: composer.files, replyTo: screen.replyToId }
            const draft = screen.drafts[room.threadId] || { text: "", images: [], files: [], replyTo: "" }
            delete screen.drafts[room.threadId]
            screen.draftThread = room.threadId
            composer.text = draft.text
            composer.images = draft.images
            composer.files = draft.files
            screen.replyToId = draft.replyTo
            screen.heldMessageId = ""
            Qt.callLater(screen.focusComposer)
        }
    }

    function openAgentEditor(id) { navigate("/rooms/edit?agentId=" + id) }
    function openThread(id) { threadRootId = id; threadField.forceActiveFocus() }
    function replyTo(id) { replyToId = id; heldMessageId = ""; composer.focusField() }
    function sendComposer() {
        const text = composer.text
        const images = composer.images
        const files = composer.files
        const reply = replyToId
        composer.text = ""
        composer.images = []
        composer.files = []
        replyToId = ""
        if (!room.send(text, images, files, reply)) {
            // Nothing went out: give the user back what they wrote.
            composer.text = text
            composer.images = images
            composer.files = files
            replyToId = reply
        }
    }
    // Ten images a pick; what is not attached is said, never dropped in silence.
    function attach(urls) {
        const prepared = RoomAttachments.prepare(urls)
        composer.images = composer.images.concat(prepared.images)
        composer.files = composer.files.concat(prepared.files)
        for (const notice of prepared.notices)
            Modal.alert(notice.title, notice.message)
    }

    // Nothing open.
    Column {
        objectName: "emptyPanel"
        visible: !room.found
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 10
        UiText { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: room.anyAgent ? "Pick a channel or agent" : "Welcome to Rooms"; size: 20; weight: Font.DemiBold; color: Theme.colors.rooms.text }
        UiText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: room.anyAgent ? "Select a channel or agent from the sidebar to start."
                                : "Rooms are shared spaces where you and your AI agents work together. Create your first agent to begin."
            size: 15
            color: Theme.colors.rooms.textDim
        }
        RoomButton { visible: !room.anyAgent; primary: true; text: "Create an agent"; anchors.horizontalCenter: parent.horizontalCenter; onClicked: screen.navigate("/rooms/new") }
    }

    Item {
        anchors.fill: parent
        // Hidden under the memory pane, so that Tab stays inside the pane.
        visible: room.found && !memoryPane.opened

        Rectangle {
            id: header
            width: parent.width
            height: 56
            color: Theme.colors.rooms.bg
            Column {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: headerButtons.left
                anchors.verticalCenter: parent.verticalCenter
                UiText { objectName: "roomTitle"; width: parent.width; elide: Text.ElideRight; text: room.title; size: 17; weight: Font.DemiBold; color: Theme.colors.rooms.text }
                UiText { width: parent.width; elide: Text.ElideRight; text: room.subtitle; size: 12; color: Theme.colors.rooms.textFaint }
            }
            Row {
                id: headerButtons
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                IconButton { icon: "ionicons/document-text-outline"; name: "Canvas"; filled: room.canvas !== ""; checked: room.canvas !== ""; color: room.canvas !== "" ? Theme.colors.rooms.accent : Theme.colors.rooms.textDim; onClicked: { canvasField.text = room.canvas; screen.canvasOpen = true; canvasField.forceActiveFocus() } }
                IconButton { objectName: "memoryButton"; icon: "ionicons/bulb-outline"; name: "Memory"; filled: room.hasMemory; checked: room.hasMemory; color: room.hasMemory ? Theme.colors.rooms.accent : Theme.colors.rooms.textDim; onClicked: memoryPane.open() }
                IconButton { icon: "ionicons/create-outline"; name: room.isChannel ? "Edit channel" : "Edit agent"; color: Theme.colors.rooms.textDim; onClicked: screen.navigate(room.isChannel ? "/rooms/edit-channel?channelId=" + screen.channelId : "/rooms/edit?agentId=" + screen.agentId) }
                IconButton {
                    objectName: "deleteTarget"
                    icon: "ionicons/trash-outline"
                    name: room.isChannel ? "Delete channel" : "Delete agent"
                    color: Theme.colors.rooms.danger
                    onClicked: Modal.confirm("Delete " + room.title + "?",
                                             room.isChannel ? "This removes the channel and its conversation."
                                                            : "This removes the agent and clears its conversation on this device.",
                                             { confirmText: "Delete", cancelText: "Cancel", destructive: true },
                                             function (ok) { if (ok) { room.deleteTarget(); screen.closed() } })
                }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.colors.rooms.divider }
        }

        Column {
            id: pinnedBar
            anchors.top: header.bottom
            width: parent.width
            Repeater {
                model: room.pinned
                Rectangle {
                    required property var modelData
                    width: pinnedBar.width
                    height: 30
                    color: Theme.colors.rooms.surface1
                    Row {
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Icon { name: "ionicons/bookmark"; size: 12; color: Theme.colors.rooms.yellow; anchors.verticalCenter: parent.verticalCenter }
                        UiText { text: modelData.text; size: 13; color: Theme.colors.rooms.textDim; elide: Text.ElideRight; width: pinnedBar.width - 60 }
                    }
                    PressArea { name: "Unpin " + modelData.text; radius: 0; onActivated: room.togglePin(modelData.messageId) }
                }
            }
        }

        ListView {
            id: messages
            objectName: "messageList"
            anchors.top: pinnedBar.bottom
            anchors.bottom: bottomArea.top
            width: parent.width
            clip: true
            model: room.messages
            cacheBuffer: 600
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            delegate: MessageDelegate { conversation: screen }
            header: Item { width: 1; height: 8 }
            footer: Column {
                width: messages.width
                topPadding: 4
                bottomPadding: 8
                Repeater {
                    model: room.working
                    WorkingAgentRow { width: messages.width }
                }
            }
            DeferredCall { id: laterToEnd; onTriggered: messages.positionViewAtEnd() }
            onCountChanged: laterToEnd.schedule()
            onContentHeightChanged: if (atYEnd || count < 3) laterToEnd.schedule()
            QQC.ScrollBar.vertical: QQC.ScrollBar {}
        }
        UiText {
            objectName: "emptyThread"
            visible: room.messages.count === 0 && room.working.length === 0
            anchors.centerIn: messages
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: room.emptyText
            size: 15
            color: Theme.colors.rooms.textFaint
        }

        Column {
            id: bottomArea
            anchors.bottom: parent.bottom
            width: parent.width
            padding: 12
            spacing: 6

            // The working stack.
            Rectangle {
                visible: room.working.length > 0
                objectName: "workingStack"
                width: parent.width - 24
                height: liveOpen ? 36 + liveColumn.implicitHeight : 36
                radius: 10
                color: Theme.colors.rooms.surface1
                Row {
                    x: 10
                    y: 6
                    spacing: 8
                    Row {
                        spacing: -8
                        Repeater {
                            model: room.working.slice(0, 3)
                            RoomAvatar { required property var modelData; size: 24; name: modelData.name; color: modelData.color || Theme.colors.rooms.accent; avatarUrl: modelData.avatarUrl }
                        }
                    }
                    UiText { text: room.workingSummary; size: 13; color: Theme.colors.rooms.textDim; anchors.verticalCenter: parent.verticalCenter }
                    Spinner { width: 18; height: 18; anchors.verticalCenter: parent.verticalCenter }
                }
                PressArea { height: 36; anchors.fill: undefined; width: parent.width; name: "Live work"; onActivated: screen.liveOpen = !screen.liveOpen }
                Column {
                    id: liveColumn
                    visible: screen.liveOpen
                    y: 36
                    x: 10
                    width: parent.width - 20
                    UiText { text: "LIVE WORK"; size: 11; weight: Font.DemiBold; color: Theme.colors.rooms.textFaint }
                    Repeater {
                        model: screen.liveOpen ? room.working : []
                        WorkingAgentRow { width: liveColumn.width; fullLog: true }
                    }
                }
            }

            Rectangle {
                visible: screen.replyToId !== ""
                width: parent.width - 24
                height: 40
                radius: 8
                color: Theme.colors.rooms.surface1
                Column {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 50
                    UiText { text: "Replying to " + room.messageAuthor(screen.replyToId); size: 12; color: Theme.colors.rooms.accent }
                    UiText { width: parent.width; elide: Text.ElideRight; text: room.messageText(screen.replyToId); size: 13; color: Theme.colors.rooms.textDim }
                }
                IconButton { anchors.right: parent.right; anchors.rightMargin: 8; anchors.verticalCenter: parent.verticalCenter; icon: "ionicons/close"; name: "Cancel reply"; iconSize: 18; color: Theme.colors.rooms.textDim; onClicked: screen.replyToId = "" }
            }

            RoomsVoiceBar {
                width: parent.width - 24
                voice: screen.client && screen.client.voice ? screen.client.voice.rooms : null
                threadId: room.threadId
                open: screen.shown && screen.visible && room.found
            }

            RoomComposer {
                id: composer
                voice: screen.client && screen.client.voice ? screen.client.voice.rooms : null
                threadId: room.threadId
                width: parent.width - 24
                model: room
                mentions: room.isChannel
                placeholder: room.placeholder
                onSendRequested: screen.sendComposer()
                onAttachRequested: picker.open()
            }
        }
    }

    FileDialog {
        id: picker
        title: "Attach images or files"
        fileMode: FileDialog.OpenFiles
        onAccepted: screen.attach(selectedFiles)
    }

    DropArea {
        anchors.fill: parent
        enabled: room.found
        onDropped: (drop) => { if (drop.hasUrls) screen.attach(drop.urls) }
    }

    // The thread view.
    Rectangle {
        objectName: "threadView"
        visible: screen.threadRootId !== ""
        anchors.fill: parent
        color: Theme.colors.rooms.bg
        readonly property var items: visible ? room.threadOf(screen.threadRootId) : []
        Keys.onEscapePressed: screen.threadRootId = ""
        ModalHeader {
            id: threadHeader
            width: parent.width
            title: "Thread · " + (parent.items.length - 1) + (parent.items.length - 1 === 1 ? " reply" : " replies")
            onCloseRequested: screen.threadRootId = ""
        }
        ListView {
            anchors.top: threadHeader.bottom
            anchors.bottom: threadReply.top
            width: parent.width
            clip: true
            model: parent.items
            spacing: 10
            header: Item { width: 1; height: 10 }
            delegate: Column {
                required property var modelData
                x: 16
                width: ListView.view.width - 32
                UiText { text: modelData.author + (modelData.root ? " · original" : ""); size: 14; weight: Font.DemiBold; color: modelData.isUser ? Theme.colors.rooms.peach : modelData.color !== "" ? modelData.color : Theme.colors.rooms.accent }
                MessageContent {
                    objectName: "threadContent"
                    width: parent.width
                    text: modelData.content
                    spans: modelData.spans
                    onAgentActivated: (id) => screen.openAgentEditor(id)
                }
            }
        }
        Row {
            id: threadReply
            anchors.bottom: parent.bottom
            x: 12
            bottomPadding: 12
            spacing: 8
            RoomField { id: threadField; objectName: "threadField"; width: screen.width - 80; placeholderText: "Reply in thread…"; onAccepted: sendThread.clicked() }
            IconButton {
                id: sendThread
                icon: "ionicons/arrow-up"
                name: "Send reply"
                filled: true
                color: Theme.colors.rooms.accent
                anchors.verticalCenter: threadField.verticalCenter
                onClicked: { if (room.sendReply(threadField.text, screen.threadRootId)) threadField.text = "" }
            }
        }
    }

    // The canvas editor.
    Rectangle {
        visible: screen.canvasOpen
        anchors.fill: parent
        color: Theme.colors.rooms.bg
        Keys.onEscapePressed: screen.canvasOpen = false
        ModalHeader {
            id: canvasHeader
            width: parent.width
            title: "Canvas"
            actionText: "Save"
            onCloseRequested: screen.canvasOpen = false
            onAction: { room.saveCanvas(canvasField.text); screen.canvasOpen = false }
        }
        QQC.ScrollView {
            anchors.top: canvasHeader.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            QQC.TextArea {
                id: canvasField
                Accessible.name: "Canvas"
                placeholderText: "A shared doc for this thread — plan, spec, notes. Agents add to it too."
                placeholderTextColor: Theme.colors.rooms.textFaint
                color: Theme.colors.rooms.text
                wrapMode: TextEdit.Wrap
                padding: 16
                font.pixelSize: 15
                background: null
            }
        }
    }

    MemoryPane {
        id: memoryPane
        objectName: "memoryPane"
        anchors.fill: parent
        model: room
        onClosed: { screen.forceActiveFocus(); Qt.callLater(screen.focusComposer) }
    }
}
