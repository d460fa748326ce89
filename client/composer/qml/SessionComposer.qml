import QtQuick
import QtQuick.Dialogs
import Tandry.Ui
import Tandry.Text
import Tandry.Composer

// The session screen's composer: AgentInput with the session's modes and usage, its send action through
// sync.sendMessage, the image and file pickers, dropping files on the window and the abort call. The screen
// keeps its draft through `value`.
Item {
    id: root

    property var client: null
    property string sessionId: ""
    property var metadata: null
    property string value: ""
    // Escape stops the agent only while the session thinks or waits, never beside a pending request.
    property bool showAbortButton: composerModel.escapeAborts
    property var connectionStatus: null
    property bool alwaysShowContextSize: false
    readonly property alias input: agentInput
    readonly property alias model: composerModel

    function focusInput() { agentInput.focusInput() }
    function blurInput() { agentInput.blurInput() }

    implicitWidth: agentInput.implicitWidth
    implicitHeight: agentInput.implicitHeight

    SessionComposerModel {
        id: composerModel
        sync: root.client?.sync ?? null
        sessionId: root.sessionId
        onAbortFinished: (ok) => agentInput.abortFinished(ok)
        onAlert: (titleKey, message) => Modal.alert(Translations.t(titleKey), message)
    }

    AgentInput {
        id: agentInput
        anchors.fill: parent
        sync: root.client?.sync ?? null
        value: root.value
        placeholder: Translations.t("session.inputPlaceholder")
        sessionId: root.sessionId
        metadata: root.metadata
        permissionMode: composerModel.permissionMode
        modelMode: composerModel.modelMode
        effortMode: composerModel.effortMode
        usageData: composerModel.usage
        connectionStatus: root.connectionStatus
        alwaysShowContextSize: root.alwaysShowContextSize
        attachedImages: composerModel.images
        attachedFiles: composerModel.files
        showAbortButton: root.showAbortButton
        canChangePermissionMode: true
        canChangeModelMode: true
        canChangeEffortMode: true
        canAttachImages: true
        canAttachFiles: true
        canAbort: true
        canTalk: true

        onChangeText: (text) => root.value = text
        onSend: {
            if (!composerModel.send(agentInput.text))
                return
            agentInput.setTextAndSelection("", 0, 0)
            root.value = ""
            if (root.client && root.client.analytics)
                root.client.analytics.capture("message_sent", {})
        }
        onPermissionModeChange: (mode) => composerModel.setPermissionMode(mode)
        onModelModeChange: (mode) => composerModel.setModelMode(mode)
        onEffortModeChange: (mode) => composerModel.setEffortMode(mode)
        onAttachPress: imageDialog.open()
        onAttachFilePress: fileDialog.open()
        onRemoveImage: (index) => composerModel.removeImage(index)
        onRemoveFile: (index) => composerModel.removeFile(index)
        onAbort: composerModel.abort()
        // The microphone starts a voice conversation about this session and ends one that runs (the
        // assistant records both); a start that fails says so here.
        isMicActive: root.client && root.client.storage
                     ? ["connecting", "connected"].indexOf(root.client.storage.realtimeStatus) >= 0 : false
        onMicPress: {
            if (root.client && root.client.voice)
                root.client.voice.toggleForSession(root.sessionId)
        }
    }

    Connections {
        target: root.client && root.client.voice ? root.client.voice.assistant : null
        ignoreUnknownSignals: true
        function onStartFailed(sessionId) {
            if (sessionId === root.sessionId)
                Modal.alert(Translations.t("common.error"), Translations.t("errors.voiceSessionFailed"))
        }
    }

    FileDialog {
        id: imageDialog
        fileMode: FileDialog.OpenFiles
        nameFilters: ["Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic)"]
        onAccepted: composerModel.addImages(selectedFiles)
    }

    FileDialog {
        id: fileDialog
        fileMode: FileDialog.OpenFiles
        onAccepted: composerModel.addFiles(selectedFiles)
    }

    // Files dragged anywhere over the window are attached while this session screen is the one shown (not
    // under another screen or a dialog); drags without files are left alone.
    DropArea {
        id: drop
        objectName: "fileDrop"
        parent: root.Window.window ? root.Window.window.contentItem : root
        anchors.fill: parent
        z: 1000
        enabled: root.visible && Modal.count === 0
        keys: ["text/uri-list"]
        onEntered: (drag) => {
            if (!drag.hasUrls) {
                drag.accepted = false
                return
            }
            drag.accept(Qt.CopyAction)
        }
        onDropped: (dropEvent) => {
            if (!dropEvent.hasUrls)
                return
            composerModel.addDropped(dropEvent.urls)
            dropEvent.accept(Qt.CopyAction)
        }
    }
}
