import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Rooms

// The message field: Enter sends, Shift+Enter breaks the line; "@" offers the agents (channels only) and
// "/" the commands, picked with the arrows and Enter (or Tab), Escape closes the suggestions.
Column {
    id: composer

    property var model: null // RoomScreenModel
    property string placeholder
    property bool mentions: false
    property var images: []
    property var files: []
    property alias text: field.text
    property int picked: 0
    // The Rooms voice agent and this thread, for the microphone button (hidden without a voice agent).
    property var voice: null
    property string threadId
    readonly property var suggestions: mentionQuery !== null ? model.mentionSuggestions(mentionQuery)
                                       : field.text.startsWith("/") && field.text.indexOf(" ") < 0
                                         ? model.commandSuggestions(field.text) : []
    readonly property var mentionQuery: {
        if (!mentions || !model)
            return null
        const before = field.text.slice(0, field.cursorPosition)
        const m = before.match(/(^|\s)@([^\s@]*)$/)
        return m ? m[2] : null
    }
    property bool suggestionsClosed: false
    readonly property bool suggesting: suggestions.length > 0 && !suggestionsClosed
    signal sendRequested()
    signal attachRequested()

    spacing: 6
    onSuggestionsChanged: { picked = 0; suggestionsClosed = false }

    function pick(index) {
        const s = suggestions[index]
        if (!s)
            return
        if (mentionQuery !== null) {
            const before = field.text.slice(0, field.cursorPosition)
            const after = field.text.slice(field.cursorPosition)
            const start = before.length - mentionQuery.length
            field.text = before.slice(0, start) + s.name + " " + after
            field.cursorPosition = start + s.name.length + 1
        } else {
            field.text = s.name + " "
            field.cursorPosition = field.text.length
        }
    }
    function focusField() { field.forceActiveFocus() }

    Rectangle {
        objectName: "suggestions"
        visible: composer.suggesting
        width: parent.width
        height: list.contentHeight + 8
        radius: 10
        color: Theme.colors.rooms.surface1
        border.color: Theme.colors.rooms.divider
        ListView {
            id: list
            x: 4
            y: 4
            width: parent.width - 8
            height: contentHeight
            interactive: false
            model: composer.suggesting ? composer.suggestions : []
            delegate: Rectangle {
                required property var modelData
                required property int index
                objectName: "suggestion:" + modelData.name
                width: list.width
                height: 40
                radius: 6
                color: index === composer.picked ? Theme.colors.rooms.surface2 : "transparent"
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 8
                    spacing: 8
                    RoomAvatar {
                        visible: modelData.id !== undefined
                        size: 26
                        name: modelData.name
                        color: modelData.color || Theme.colors.rooms.accent
                        avatarUrl: modelData.avatarUrl || ""
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    UiText { text: modelData.name; size: 15; weight: Font.DemiBold; color: Theme.colors.rooms.text; anchors.verticalCenter: parent.verticalCenter }
                    UiText {
                        text: modelData.id !== undefined ? modelData.kind + (modelData.member ? "" : " · add to channel")
                                                         : (modelData.hint ? modelData.hint + " — " : "") + modelData.description
                        size: 13
                        color: Theme.colors.rooms.textFaint
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Icon { visible: modelData.id !== undefined && !modelData.member; name: "ionicons/add"; size: 16; color: Theme.colors.rooms.accent; anchors.verticalCenter: parent.verticalCenter }
                }
                MouseArea { anchors.fill: parent; onClicked: { composer.pick(index); field.forceActiveFocus() } }
            }
        }
    }

    Flow {
        visible: composer.images.length + composer.files.length > 0
        width: parent.width
        spacing: 6
        Repeater {
            model: composer.images
            Rectangle {
                required property var modelData
                required property int index
                width: 48; height: 48; radius: 6; clip: true
                color: Theme.colors.rooms.surface1
                Image { anchors.fill: parent; source: modelData.localUri; fillMode: Image.PreserveAspectCrop; sourceSize.width: 96 }
                IconButton {
                    anchors.right: parent.right; anchors.top: parent.top
                    width: 18; height: 18; iconSize: 14; icon: "ionicons/close"; name: "Remove image"
                    onClicked: { const l = composer.images.slice(); l.splice(index, 1); composer.images = l }
                }
            }
        }
        Repeater {
            model: composer.files
            RoomsPill {
                required property var modelData
                required property int index
                text: "📎 " + modelData.name
                textSize: 12
                height: 28
            }
        }
    }

    Rectangle {
        width: parent.width
        height: Math.min(160, Math.max(44, field.implicitHeight + 4))
        radius: 12
        color: Theme.colors.rooms.surface1
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.colors.rooms.accent : Theme.colors.rooms.divider

        IconButton {
            id: attach
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            icon: "ionicons/attach-outline"
            name: "Attach images or files"
            iconSize: 22
            color: Theme.colors.rooms.textDim
            onClicked: composer.attachRequested()
        }
        QQC.ScrollView {
            anchors.left: attach.right
            anchors.right: mic.visible ? mic.left : send.left
            anchors.margins: 6
            anchors.verticalCenter: parent.verticalCenter
            height: parent.height - 4
            QQC.TextArea {
                id: field
                objectName: "composerField"
                Accessible.name: composer.placeholder
                placeholderText: composer.placeholder
                placeholderTextColor: Theme.colors.rooms.textFaint
                color: Theme.colors.rooms.text
                wrapMode: TextEdit.Wrap
                font.pixelSize: 15
                background: null
                selectByMouse: true
                Keys.onPressed: (event) => {
                    if (composer.suggesting) {
                        if (event.key === Qt.Key_Down || event.key === Qt.Key_Up) {
                            const n = composer.suggestions.length
                            composer.picked = (composer.picked + (event.key === Qt.Key_Down ? 1 : n - 1)) % n
                            event.accepted = true
                            return
                        }
                        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Tab) {
                            composer.pick(composer.picked)
                            event.accepted = true
                            return
                        }
                        if (event.key === Qt.Key_Escape) {
                            composer.suggestionsClosed = true
                            event.accepted = true
                            return
                        }
                    }
                    // Tab leaves the field (it would type a tab) so the buttons after it are reached.
                    if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                        const next = field.nextItemInFocusChain(event.key === Qt.Key_Tab)
                        if (next)
                            next.forceActiveFocus(event.key === Qt.Key_Tab ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                        event.accepted = true
                        return
                    }
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !(event.modifiers & Qt.ShiftModifier)) {
                        event.accepted = true
                        composer.sendRequested()
                    }
                    // Tab moves on instead of typing a tab: the keyboard never gets stuck in the composer.
                    if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                        const forward = event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier)
                        const next = field.nextItemInFocusChain(forward)
                        if (next)
                            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                        event.accepted = true
                    }
                }
            }
        }
        IconButton {
            id: mic
            objectName: "micButton"
            visible: composer.voice !== null && composer.threadId !== ""
            readonly property bool runs: visible && composer.voice.threadId === composer.threadId
                                         && (composer.voice.status === "connecting" || composer.voice.status === "connected")
            anchors.right: send.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            icon: "ionicons/mic-outline"
            name: runs ? "Stop voice" : "Talk to " + (composer.voice ? composer.voice.agentName : "")
            iconSize: 20
            checked: runs
            color: runs ? Theme.colors.rooms.accent : Theme.colors.rooms.textDim
            onClicked: composer.voice.toggle(composer.threadId)
        }
        IconButton {
            id: send
            objectName: "sendButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            icon: "ionicons/arrow-up"
            name: "Send"
            iconSize: 20
            filled: true
            color: Theme.colors.rooms.accent
            enabled: field.text.trim() !== "" || composer.images.length + composer.files.length > 0
            onClicked: composer.sendRequested()
        }
    }
}
