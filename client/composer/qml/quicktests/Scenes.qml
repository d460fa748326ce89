import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Composer

// The pictures the screenshot program takes: the composer at the foot of a session-like screen, one state at a
// time, in one theme.
Rectangle {
    id: root

    property string scene: "idle"
    property string themeId: "light"
    property var fixture: null
    property bool ready: false

    width: 1000
    height: 520
    color: Theme.colors.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // A bit of conversation above the composer, so the pictures show it in place.
    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
        spacing: 14
        Rectangle {
            Layout.alignment: Qt.AlignRight
            implicitWidth: Math.min(userText.implicitWidth, root.width * 0.7) + 28
            implicitHeight: userText.height + 20
            radius: 14
            color: Theme.colors.userMessageBackground
            UiText {
                id: userText
                anchors.centerIn: parent
                width: Math.min(implicitWidth, root.width * 0.7)
                wrapMode: Text.Wrap
                text: "Can you add keyboard shortcuts to the toolbar?"
                color: Theme.colors.userMessageText
                size: 15
            }
        }
        UiText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Done. Toolbar buttons now answer to Ctrl+B, Ctrl+I and Ctrl+K, and the tooltips show the keys."
            color: Theme.colors.agentMessageText
            size: 15
        }
    }

    AgentInput {
        id: input
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 8 }
        height: implicitHeight
        sync: root.fixture ? root.fixture.sync : null
        sessionId: root.scene === "new-session" ? "" : (root.fixture ? root.fixture.sessionId : "")
        placeholder: "Type a message ..."
        permissionMode: root.scene === "new-session" ? "" : (root.scene === "idle" ? "acceptEdits" : "default")
        modelMode: root.scene === "attachments" ? "haiku" : "opus"
        agentType: root.scene === "new-session" ? "codex" : ""
        machineName: root.scene === "new-session" ? "studio-mac" : undefined
        currentPath: root.scene === "new-session" ? "~/code/tandry" : undefined
        connectionStatus: root.scene === "new-session" ? null
                        : ({ text: root.scene === "idle" ? "thinking…" : "online",
                             color: Theme.colors.status.connected, dotColor: Theme.colors.status.connected,
                             isPulsing: root.scene === "idle" })
        usageData: root.scene === "attachments" ? { contextSize: 185000 } : null
        showAbortButton: root.scene === "idle"
        attachedImages: root.scene === "attachments" && root.fixture
                        ? [{ uri: root.fixture.makeImage(640, 400, "#4a7bd0") }, { uri: root.fixture.makeImage(300, 500, "#e0a040") }]
                        : []
        attachedFiles: root.scene === "attachments" ? [{ name: "build-log-2024-11-02.txt" }, { name: "design notes with a very long file name.pdf" }] : []
        canChangePermissionMode: true
        canChangeModelMode: true
        canChangeEffortMode: true
        canAttachImages: true
        canAttachFiles: true
        canOpenFiles: true
        canAbort: true
        canPickAgent: true
        canPickMachine: true
        canPickPath: true
        onChangeText: (text) => value = text
        onSend: {}
        onPermissionModeChange: (mode) => permissionMode = mode
        onModelModeChange: (mode) => modelMode = mode
        onEffortModeChange: (mode) => effortMode = mode
        onAttachPress: {}
        onAttachFilePress: {}
        onRemoveImage: (index) => {}
        onRemoveFile: (index) => {}
        onFileViewerPress: {}
        onAbort: {}
        onAgentClick: {}
        onMachineClick: {}
        onPathClick: {}
    }

    Timer {
        interval: 50
        running: true
        onTriggered: {
            if (root.scene === "suggestions") {
                input.focusInput()
                input.setTextAndSelection("/", 1, 1)
            } else if (root.scene === "files") {
                input.focusInput()
                input.setTextAndSelection("Look at @src/", 13, 13)
            } else if (root.scene === "attachments") {
                input.value = "Here is the screenshot of the broken layout"
            } else if (root.scene === "settings") {
                root.find(input, "settingsButton").clicked()
            } else if (root.scene === "keyboard") {
                // Reached with Tab: the focused button wears a ring.
                input.value = "Ship it"
                root.find(input, "sendButton").forceActiveFocus(Qt.TabFocusReason)
            } else if (root.scene === "idle") {
                input.focusInput()
            }
            readyCheck.start()
        }
    }
    Timer {
        id: readyCheck
        interval: 50
        repeat: true
        onTriggered: {
            const done = root.scene === "suggestions" || root.scene === "files" ? input.suggestionCount > 0
                       : root.scene === "settings" ? input.settingsOpen
                       : true
            if (done) {
                root.ready = true
                stop()
            }
        }
    }
}
