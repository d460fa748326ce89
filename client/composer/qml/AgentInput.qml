import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Composer

// The message box of the session, new-session and Rooms screens: the text field, attachments, the action row,
// the status line, the settings panel of the agent's modes and the suggestion list. It sends nothing itself:
// every action is a signal that the screen answers. A button shows only when the screen says, through its
// `can...` property, that it answers the button's signal.
Item {
    id: root

    // Text.
    property string value: ""
    property string placeholder: ""
    // Modes and the agent they belong to.
    property string permissionMode: ""
    property string modelMode: ""
    property string effortMode: ""
    property var metadata: null
    property string agentType: ""
    // Chips of the new-session screen: undefined hides the chip; a null machine name shows "No machines".
    property var machineName: undefined
    property var currentPath: undefined
    // Status: {text, color, dotColor, isPulsing}; usage: {contextSize, ...}.
    property var connectionStatus: null
    property var usageData: null
    property bool alwaysShowContextSize: false
    // Attachments: [{uri}] and [{name}].
    property var attachedImages: []
    property var attachedFiles: []
    // Voice.
    property bool isMicActive: false
    property bool voiceActive: false
    // Abort: the button shows whenever the screen answers `abort`; Escape aborts only while this is true.
    property bool showAbortButton: false
    // The actions the screen answers (the signal each names below): their buttons, chips and settings rows
    // show only when set.
    property bool canAttachImages: false          // attachPress
    property bool canAttachFiles: false           // attachFilePress
    property bool canChangePermissionMode: false  // permissionModeChange
    property bool canChangeModelMode: false       // modelModeChange
    property bool canChangeEffortMode: false      // effortModeChange
    property bool canPickAgent: false             // agentClick
    property bool canPickMachine: false           // machineClick
    property bool canPickPath: false              // pathClick
    property bool canAbort: false                 // abort
    property bool canOpenFiles: false             // fileViewerPress
    property bool canUseVoice: false              // voicePress
    property bool canTalk: false                  // micPress
    // Files and engine.
    property string sessionId: ""
    property var autocompletePrefixes: ["@", "/", "#"]
    property var mentionCandidates: []
    // Sending state and layout.
    property bool isSending: false
    property bool isSendDisabled: false
    property bool fullWidth: false
    property real minHeight: 40
    // Asked on Tab from the field: a control to go to before the composer's own buttons (a prompt waiting for
    // an answer), or null.
    property var tabDetour: null
    // Where suggestions come from (the sync engine, for file mentions); not part of the options.
    property var sync: null

    signal send()
    signal changeText(string text)
    signal permissionModeChange(string mode)
    signal modelModeChange(string mode)
    signal effortModeChange(string mode)
    signal agentClick()
    signal machineClick()
    signal pathClick()
    signal attachPress()
    signal removeImage(int index)
    signal attachFilePress()
    signal removeFile(int index)
    signal micPress()
    signal voicePress()
    signal fileViewerPress()
    // Answered by the screen with abortFinished(ok).
    signal abort()

    // The field reports the new text (changeText) and the suggestion list follows.
    function setTextAndSelection(text, start, end) {
        field.setTextAndSelection(text, start, end)
    }
    function focusInput() { field.focusField() }
    // Where Tab goes from the field when there is no detour: the composer's first button.
    function focusAfterField() {
        const next = field.textArea.nextItemInFocusChain(true)
        if (next && next !== field.textArea)
            next.forceActiveFocus(Qt.TabFocusReason)
    }
    function blurInput() { field.blur() }
    function abortFinished(ok) {
        const elapsed = Date.now() - abortState.startedAt
        abortState.failed = !ok
        abortWait.interval = Math.max(1, 300 - elapsed)
        abortWait.start()
    }

    readonly property string text: field.value
    readonly property bool hasContent: text.trim().length > 0 || attachedImages.length > 0 || attachedFiles.length > 0
    readonly property bool settingsOpen: settingsPanel.opened
    readonly property bool aborting: abortState.running
    readonly property alias suggestionCount: engine.count
    readonly property alias selectedSuggestion: engine.selectedIndex
    readonly property alias suggestions: engine
    readonly property real sidePadding: fullWidth ? 0 : (Window.window && Window.window.width > 700 ? 16 : 8)

    implicitWidth: 600
    implicitHeight: column.implicitHeight + 8

    function themeColour(key) { void Theme.id; return Theme.color(key) }
    // Space and Enter press a focused button or row.
    function isActivationKey(event) {
        return event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter
    }

    // A text from outside (a restored draft) puts the caret at its end, where typing goes on.
    onValueChanged: if (field.value !== value) field.setValueWithCaretAtEnd(value)

    AgentModes {
        id: modes
        metadata: root.metadata
        agentType: root.agentType
        permissionMode: root.permissionMode
        modelMode: root.modelMode
        effortMode: root.effortMode
        usageData: root.usageData
        alwaysShowContextSize: root.alwaysShowContextSize
    }

    SuggestionEngine {
        id: engine
        sync: root.sync ?? null
        sessionId: root.sessionId
        prefixes: root.autocompletePrefixes
        mentionCandidates: root.mentionCandidates
    }

    GitBadgeModel {
        id: gitBadge
        sync: root.sync ?? null
        sessionId: root.sessionId
    }

    QtObject {
        id: abortState
        property bool running: false
        property bool failed: false
        property real startedAt: 0
    }
    Timer {
        id: abortWait
        onTriggered: {
            if (abortState.failed)
                abortShake.start()
            abortState.running = false
        }
    }

    function runAbort() {
        if (abortState.running || !canAbort)
            return
        abortState.running = true
        abortState.failed = false
        abortState.startedAt = Date.now()
        root.abort()
    }

    function applySuggestion(row) {
        const applied = engine.apply(row)
        if (applied.text === undefined)
            return
        field.setTextAndSelection(applied.text, applied.cursorPosition, applied.cursorPosition)
    }

    function handleKey(event) {
        const action = modes.keyAction(event.key, event.shiftKey, engine.count,
                                       root.showAbortButton && canAbort, abortState.running,
                                       canChangePermissionMode, field.value)
        switch (action) {
        case "previous": engine.moveUp(); return true
        case "next": engine.moveDown(); return true
        case "apply": applySuggestion(-1); return true
        case "consume": return true
        case "abort": runAbort(); return true
        case "send": root.send(); return true
        case "permission": root.permissionModeChange(modes.nextPermissionMode()); return true
        case "focusNext": {
            const detour = root.tabDetour ? root.tabDetour() : null
            if (detour) {
                detour.forceActiveFocus(Qt.TabFocusReason)
                return true
            }
            const next = field.textArea.nextItemInFocusChain(true)
            if (next && next !== field.textArea)
                next.forceActiveFocus(Qt.TabFocusReason)
            return true
        }
        }
        return false
    }

    // Cmd/Ctrl+M anywhere in the window moves to the next model (nothing for a managed model).
    Shortcut {
        sequences: ["Ctrl+M"]
        context: Qt.WindowShortcut
        enabled: root.visible && root.canChangeModelMode
        onActivated: {
            const next = modes.nextModelMode()
            if (next !== "")
                root.modelModeChange(next)
        }
    }

    ColumnLayout {
        id: column
        spacing: 6
        width: root.fullWidth ? root.width : Math.min(root.width - 2 * root.sidePadding, Typography.maxWidth)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4

        // Status line: connection status and context warning on the left, the permission badge on the right.
        RowLayout {
            id: statusLine
            readonly property bool hasStatus: root.connectionStatus !== null && root.connectionStatus !== undefined
            readonly property bool hasWarning: modes.contextPercentLeft >= 0
            visible: hasStatus || hasWarning || root.permissionMode !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 6

            StatusDot {
                objectName: "statusDot"
                visible: statusLine.hasStatus
                size: 6
                // The dot sets only its width and height, no implicit size: a layout that first meets it hidden
                // (the composer built before it shows) sizes it from that implicit size of nothing, so that
                // the dot vanishes and the text takes its place. Its size is given to the layout here.
                Layout.preferredWidth: size
                Layout.preferredHeight: size
                Layout.alignment: Qt.AlignVCenter
                color: statusLine.hasStatus && root.connectionStatus.dotColor ? root.connectionStatus.dotColor : Theme.colors.status.default
                isPulsing: statusLine.hasStatus && root.connectionStatus.isPulsing === true
            }
            UiText {
                objectName: "statusText"
                visible: statusLine.hasStatus
                text: statusLine.hasStatus ? (root.connectionStatus.text || "") : ""
                size: 11
                color: statusLine.hasStatus && root.connectionStatus.color ? root.connectionStatus.color : Theme.colors.textSecondary
            }
            UiText {
                objectName: "contextWarning"
                visible: statusLine.hasWarning
                text: (statusLine.hasStatus ? "• " : "") + Translations.t("agentInput.context.remaining", { percent: modes.contextPercentLeft })
                size: 11
                color: modes.contextCritical ? Theme.colors.warningCritical : Theme.colors.warning
            }
            Item { Layout.fillWidth: true }
            UiText {
                objectName: "permissionBadge"
                Layout.minimumWidth: 150
                horizontalAlignment: Text.AlignRight
                text: modes.badgeKey !== "" ? Translations.t(modes.badgeKey) : ""
                size: 11
                color: root.themeColour(modes.badgeColour)
            }
        }

        Rectangle {
            id: box
            Layout.fillWidth: true
            implicitHeight: boxColumn.implicitHeight + 8
            radius: 16
            color: Theme.colors.input.background
            border.width: 1
            border.color: field.textArea.activeFocus ? Qt.alpha(Theme.colors.textSecondary, 0.35) : Qt.alpha(Theme.colors.divider, 0.6)

            ColumnLayout {
                id: boxColumn
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 4 }
                spacing: 0

                // Attached images.
                Flow {
                    visible: root.attachedImages.length > 0
                    Layout.fillWidth: true
                    Layout.margins: 8
                    spacing: 8
                    Repeater {
                        model: root.attachedImages
                        delegate: Item {
                            required property var modelData
                            required property int index
                            width: 56
                            height: 56
                            Rectangle {
                                anchors.fill: parent
                                radius: 8
                                color: Theme.colors.surfaceHigh
                                clip: true
                                Image {
                                    anchors.fill: parent
                                    source: modelData.uri
                                    sourceSize: Qt.size(112, 112)
                                    fillMode: Image.PreserveAspectCrop
                                    asynchronous: true
                                }
                            }
                            // Rounds the picture's corners by covering them in the box's colour.
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: -4
                                radius: 12
                                color: "transparent"
                                border.width: 4
                                border.color: box.color
                            }
                            RemoveMark {
                                objectName: "removeImage" + index
                                name: "Remove the image"
                                z: 1
                                x: parent.width - width + 5
                                y: -5
                                strength: 0.6
                                onClicked: root.removeImage(index)
                            }
                        }
                    }
                }

                // Attached files.
                Flow {
                    visible: root.attachedFiles.length > 0
                    Layout.fillWidth: true
                    Layout.margins: 8
                    spacing: 8
                    Repeater {
                        model: root.attachedFiles
                        delegate: Rectangle {
                            required property var modelData
                            required property int index
                            width: Math.min(220, chipRow.implicitWidth + 16)
                            height: 32
                            radius: 8
                            color: Theme.colors.surfaceHighest
                            RowLayout {
                                id: chipRow
                                anchors.fill: parent
                                anchors.leftMargin: 8
                                anchors.rightMargin: 6
                                spacing: 6
                                Icon { name: "ionicons/document-outline"; size: 16; Layout.preferredWidth: 16; Layout.preferredHeight: 16; color: Theme.colors.textSecondary }
                                UiText {
                                    Layout.fillWidth: true
                                    Layout.maximumWidth: 150
                                    text: modelData.name
                                    size: 13
                                    elide: Text.ElideMiddle
                                    maximumLineCount: 1
                                }
                                RemoveMark {
                                    objectName: "removeFile" + index
                                    name: "Remove " + modelData.name
                                    strength: 0.35
                                    onClicked: root.removeFile(index)
                                }
                            }
                        }
                    }
                }

                MultiTextInput {
                    id: field
                    objectName: "composerField"
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    Layout.topMargin: 10
                    Layout.bottomMargin: 6
                    Layout.minimumHeight: Math.max(0, root.minHeight - 16)
                    placeholder: root.placeholder
                    maxHeight: 120
                    keyPressHandler: (event) => root.handleKey(event)
                    onTextEdited: (text) => root.changeText(text)
                    onStateChanged: (text, start, end) => engine.update(text, start, end)
                    onSelectionChanged: (start, end) => engine.update(field.value, start, end)
                    Component.onCompleted: setValueWithCaretAtEnd(root.value)
                    function setValueWithCaretAtEnd(text) {
                        value = text
                        textArea.cursorPosition = text.length
                    }
                }

                // Action row.
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 6
                    Layout.rightMargin: 6
                    Layout.bottomMargin: 4
                    spacing: 6

                    // The buttons and chips wrap onto a second line in a narrow window.
                    Flow {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBottom
                    spacing: 2

                    ActionButton {
                        objectName: "imageButton"
                        visible: root.canAttachImages
                        icon: "ionicons/image-outline"
                        name: "Attach an image"
                        onClicked: root.attachPress()
                    }
                    ActionButton {
                        objectName: "fileButton"
                        visible: root.canAttachFiles
                        icon: "ionicons/document-text-outline"
                        name: "Attach a file"
                        onClicked: root.attachFilePress()
                    }
                    ActionButton {
                        id: settingsButton
                        objectName: "settingsButton"
                        visible: root.canChangePermissionMode || root.canChangeModelMode || root.canChangeEffortMode
                        icon: "ionicons/options-outline"
                        name: "Modes"
                        checked: settingsPanel.opened
                        onClicked: settingsPanel.opened ? settingsPanel.close() : settingsPanel.open()
                    }
                    Chip {
                        objectName: "agentChip"
                        visible: root.canPickAgent
                        icon: "ionicons/hardware-chip-outline"
                        label: Translations.t(modes.agentLabelKey)
                        onClicked: root.agentClick()
                    }
                    Chip {
                        objectName: "machineChip"
                        visible: root.machineName !== undefined && root.canPickMachine
                        icon: "ionicons/desktop-outline"
                        label: root.machineName === null || root.machineName === undefined ? Translations.t("agentInput.noMachinesAvailable") : root.machineName
                        onClicked: root.machineClick()
                    }
                    Chip {
                        objectName: "pathChip"
                        visible: root.currentPath !== undefined && root.currentPath !== null && root.canPickPath
                        icon: "ionicons/folder-outline"
                        label: root.currentPath || ""
                        onClicked: root.pathClick()
                    }
                    ActionButton {
                        id: abortButton
                        objectName: "abortButton"
                        visible: root.canAbort
                        icon: "ionicons/stop-circle-outline"
                        name: "Stop the agent"
                        busy: abortState.running
                        enabled: !abortState.running
                        onClicked: root.runAbort()
                        transform: Translate { id: shakeOffset }
                        SequentialAnimation {
                            id: abortShake
                            NumberAnimation { target: shakeOffset; property: "x"; to: 3; duration: 60 }
                            NumberAnimation { target: shakeOffset; property: "x"; to: -3; duration: 60 }
                            NumberAnimation { target: shakeOffset; property: "x"; to: 3; duration: 60 }
                            NumberAnimation { target: shakeOffset; property: "x"; to: -3; duration: 60 }
                            NumberAnimation { target: shakeOffset; property: "x"; to: 0; duration: 60 }
                        }
                    }
                    // The session's files, with its unstaged line counts once git has answered.
                    Item {
                        id: fileViewerButton
                        objectName: "fileViewerButton"
                        visible: root.sessionId !== "" && root.canOpenFiles
                        width: Math.max(32, gitRow.implicitWidth + 12)
                        height: 32
                        activeFocusOnTab: visible
                        Accessible.role: Accessible.Button
                        Accessible.name: Translations.t("common.fileViewer")
                        Keys.onPressed: (event) => { if (root.isActivationKey(event)) { event.accepted = true; root.fileViewerPress() } }
                        FocusRing {}
                        UiToolTip {
                            text: fileViewerButton.Accessible.name
                            shown: fileViewerMouse.containsMouse || fileViewerButton.activeFocus
                            pressed: fileViewerMouse.pressed
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: fileViewerMouse.containsMouse ? Theme.colors.surfacePressed : "transparent"
                        }
                        Row {
                            id: gitRow
                            anchors.centerIn: parent
                            spacing: 4
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "ionicons/git-branch-outline"
                                size: gitBadge.shown ? 16 : 20
                                color: Theme.colors.textSecondary
                            }
                            UiText {
                                objectName: "gitAdded"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: gitBadge.shown && gitBadge.added > 0
                                text: "+" + gitBadge.added
                                size: 12
                                face: Typography.header
                                color: Theme.colors.gitAddedText
                            }
                            UiText {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: gitBadge.shown && gitBadge.removed > 0
                                text: "-" + gitBadge.removed
                                size: 12
                                face: Typography.header
                                color: Theme.colors.gitRemovedText
                            }
                        }
                        MouseArea {
                            id: fileViewerMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.fileViewerPress()
                        }
                    }

                    }

                    // Voice (Rooms).
                    Rectangle {
                        objectName: "voiceButton"
                        visible: root.canUseVoice
                        width: 32
                        height: 32
                        radius: 16
                        color: root.voiceActive ? Theme.colors.button.primary.background : Theme.colors.surfaceHighest
                        id: voiceButton
                        activeFocusOnTab: visible
                        Accessible.role: Accessible.Button
                        Accessible.name: "Voice"
                        Keys.onPressed: (event) => { if (root.isActivationKey(event)) { event.accepted = true; root.voicePress() } }
                        FocusRing { radius: 19 }
                        UiToolTip {
                            text: voiceButton.Accessible.name
                            shown: voiceMouse.containsMouse || voiceButton.activeFocus
                            pressed: voiceMouse.pressed
                        }
                        Icon {
                            anchors.centerIn: parent
                            name: "ionicons/mic"
                            size: 18
                            color: root.voiceActive ? "white" : "black"
                        }
                        MouseArea { id: voiceMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: root.voicePress() }
                    }

                    // Send.
                    Rectangle {
                        id: sendButton
                        objectName: "sendButton"
                        readonly property bool micMode: !root.hasContent && root.canTalk && !root.isMicActive
                        readonly property bool drawnActive: root.hasContent || root.isSending || micMode
                        readonly property bool usable: !root.isSending && !root.isSendDisabled && (root.hasContent || root.canTalk)
                        width: 32
                        height: 32
                        radius: 16
                        color: drawnActive ? Theme.colors.button.primary.background : Theme.colors.button.primary.disabled
                        opacity: sendMouse.pressed ? 0.8 : 1
                        activeFocusOnTab: usable
                        Accessible.role: Accessible.Button
                        // With an empty composer and a voice conversation on, the press ends it.
                        Accessible.name: micMode ? "Dictate"
                                                 : !root.hasContent && root.canTalk ? "End voice conversation" : "Send"
                        function activate() {
                            if (usable)
                                root.hasContent ? root.send() : root.micPress()
                        }
                        Keys.onPressed: (event) => { if (root.isActivationKey(event)) { event.accepted = true; activate() } }
                        FocusRing { radius: 19 }
                        UiToolTip {
                            text: sendButton.Accessible.name
                            shown: sendMouse.containsMouse || sendButton.activeFocus
                            pressed: sendMouse.pressed
                        }
                        Icon {
                            anchors.centerIn: parent
                            visible: !root.isSending
                            name: sendButton.micMode ? "ionicons/mic-outline" : "ionicons/arrow-up"
                            size: 18
                            color: Theme.colors.button.primary.tint
                        }
                        Spinner {
                            anchors.centerIn: parent
                            visible: root.isSending
                            width: 22
                            height: 22
                            color: Theme.colors.button.primary.tint
                        }
                        MouseArea {
                            id: sendMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            enabled: sendButton.usable
                            cursorShape: Qt.PointingHandCursor
                            onClicked: sendButton.activate()
                        }
                    }
                }
            }
        }
    }

    // Suggestions, floating above the box.
    Rectangle {
        id: suggestionPanel
        objectName: "suggestionPanel"
        visible: engine.count > 0
        x: column.x + 4
        width: column.width - 8
        height: Math.min(240, engine.count * 48)
        y: column.y + box.y - height - 6
        z: 10
        radius: 12
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.divider

        SoftShadow { anchors.fill: parent; radius: 12; z: -1; blur: 10; offsetY: 3 }

        ListView {
            id: suggestionList
            anchors.fill: parent
            clip: true
            model: root.suggestions
            currentIndex: engine.selectedIndex
            boundsBehavior: Flickable.StopAtBounds
            QQC.ScrollBar.vertical: QQC.ScrollBar { policy: suggestionList.contentHeight > suggestionList.height ? QQC.ScrollBar.AlwaysOn : QQC.ScrollBar.AlwaysOff }
            delegate: SuggestionRow {
                width: ListView.view.width
                rowIndex: index
                kind: model.kind
                title: model.title
                subtitle: model.subtitle
                isFolder: model.isFolder
                selected: index === engine.selectedIndex
                onClicked: root.applySuggestion(index)
            }
        }
    }

    // Permission mode, effort and model.
    QQC.Popup {
        id: settingsPanel
        objectName: "settingsPanel"
        parent: settingsButton
        y: -height - 12
        x: -8
        width: Math.min(320, root.width - 16)
        height: Math.min(settingsContent.implicitHeight + 16, Math.min(440, Math.round((root.Window.window ? root.Window.window.height : 800) / 2)))
        padding: 8
        margins: 8 // kept inside the window
        focus: true
        closePolicy: QQC.Popup.CloseOnEscape | QQC.Popup.CloseOnPressOutsideParent
        background: Rectangle {
            radius: 12
            color: Theme.colors.surface
            border.width: 1
            border.color: Theme.colors.divider
            SoftShadow { anchors.fill: parent; radius: 12; z: -1; blur: 12; offsetY: 4 }
        }
        contentItem: QQC.ScrollView {
            id: settingsScroll
            clip: true
            contentWidth: availableWidth
            QQC.ScrollBar.vertical.policy: settingsContent.implicitHeight > settingsScroll.height ? QQC.ScrollBar.AlwaysOn : QQC.ScrollBar.AlwaysOff
            Column {
                id: settingsContent
                width: settingsScroll.availableWidth
                spacing: 0

                SectionTitle { text: Translations.t(modes.permissionTitleKey) }
                Repeater {
                    model: modes.permissionOptions
                    delegate: RadioRow {
                        required property var modelData
                        width: settingsContent.width
                        objectName: "permission-" + modelData.value
                        label: Translations.t(modelData.labelKey)
                        marked: modes.currentPermission === modelData.value
                        onClicked: root.permissionModeChange(modelData.value)
                    }
                }
                Rectangle {
                    width: settingsContent.width
                    height: 1
                    color: Theme.colors.divider
                    visible: modes.effortOptions.length > 0 || modes.modelTitleKey !== ""
                }
                SectionTitle {
                    visible: modes.effortOptions.length > 0 && root.canChangeEffortMode
                    text: Translations.t("agentInput.effort.title")
                }
                Repeater {
                    model: root.canChangeEffortMode ? modes.effortOptions : []
                    delegate: RadioRow {
                        required property var modelData
                        width: settingsContent.width
                        label: Translations.t(modelData.labelKey)
                        marked: modes.currentEffort === modelData.value
                        onClicked: root.effortModeChange(modelData.value)
                    }
                }
                SectionTitle { text: Translations.t(modes.modelTitleKey) }
                UiText {
                    objectName: "modelNote"
                    visible: modes.modelNoteKey !== ""
                    width: settingsContent.width - 24
                    x: 12
                    text: modes.modelNoteKey !== "" ? Translations.t(modes.modelNoteKey) : ""
                    size: 13
                    color: Theme.colors.textSecondary
                    wrapMode: Text.Wrap
                    bottomPadding: 8
                }
                Repeater {
                    model: modes.modelOptions
                    delegate: RadioRow {
                        required property var modelData
                        width: settingsContent.width
                        objectName: "model-" + modelData.value
                        label: Translations.t(modelData.labelKey)
                        marked: modes.currentModel === modelData.value
                        onClicked: root.modelModeChange(modelData.value)
                    }
                }
            }
        }
    }

    // Small pieces of the box.
    component RemoveMark: Rectangle {
        id: mark
        property real strength: 0.6
        property string name: "Remove"
        signal clicked()
        width: 18
        height: 18
        implicitWidth: 18
        implicitHeight: 18
        radius: 9
        color: Qt.rgba(0, 0, 0, strength)
        activeFocusOnTab: visible
        Accessible.role: Accessible.Button
        Accessible.name: name
        Keys.onPressed: (event) => { if (root.isActivationKey(event)) { event.accepted = true; clicked() } }
        Icon { anchors.centerIn: parent; name: "ionicons/close"; size: 12; color: "white" }
        FocusRing { radius: 11 }
        UiToolTip { text: mark.name; shown: markMouse.containsMouse || mark.activeFocus; pressed: markMouse.pressed }
        MouseArea { id: markMouse; anchors.fill: parent; anchors.margins: -4; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: parent.clicked() }
    }

    component ActionButton: IconButton {
        width: 32
        height: 32
        implicitWidth: 32
        implicitHeight: 32
        filled: true
        iconSize: 20
        color: Theme.colors.textSecondary
    }

    component Chip: Item {
        id: chip
        property string icon
        property string label
        signal clicked()
        width: Math.min(200, chipContent.implicitWidth + 16)
        height: 32
        implicitWidth: width
        implicitHeight: height
        activeFocusOnTab: visible
        Accessible.role: Accessible.Button
        Accessible.name: label
        Keys.onPressed: (event) => { if (root.isActivationKey(event)) { event.accepted = true; chip.clicked() } }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: chipMouse.containsMouse ? Theme.colors.surfacePressed : "transparent"
        }
        FocusRing {}
        RowLayout {
            id: chipContent
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 4
            Icon { name: chip.icon; size: 16; Layout.preferredWidth: 16; Layout.preferredHeight: 16; color: Theme.colors.textSecondary }
            UiText {
                Layout.fillWidth: true
                text: chip.label
                size: 13
                color: Theme.colors.textSecondary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
        MouseArea { id: chipMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: chip.clicked() }
    }

    component SectionTitle: UiText {
        x: 12
        topPadding: 10
        bottomPadding: 6
        size: 12
        face: Typography.header
        color: Theme.colors.textSecondary
        letterSpacing: 0.4
    }

    component RadioRow: Item {
        id: radio
        property string label
        property bool marked: false
        signal clicked()
        implicitHeight: 36
        activeFocusOnTab: true
        Accessible.role: Accessible.RadioButton
        Accessible.name: label
        Accessible.checked: marked
        Keys.onPressed: (event) => { if (root.isActivationKey(event)) { event.accepted = true; radio.clicked() } }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: radioMouse.containsMouse ? Theme.colors.surfacePressed : "transparent"
        }
        FocusRing {}
        Rectangle {
            id: ring
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: "transparent"
            border.width: 2
            border.color: radio.marked ? Theme.colors.radio.active : Theme.colors.radio.inactive
            Rectangle {
                anchors.centerIn: parent
                visible: radio.marked
                width: 8
                height: 8
                radius: 4
                color: Theme.colors.radio.dot
            }
        }
        UiText {
            anchors.left: ring.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: radio.label
            size: 14
            color: radio.marked ? Theme.colors.radio.active : Theme.colors.text
            elide: Text.ElideRight
        }
        MouseArea { id: radioMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: radio.clicked() }
    }

    component SuggestionRow: Item {
        id: row
        property int rowIndex: -1
        property string kind
        property string title
        property string subtitle
        property bool isFolder: false
        property bool selected: false
        signal clicked()
        objectName: "suggestion" + rowIndex
        height: 48
        Rectangle {
            anchors.fill: parent
            anchors.margins: 3
            radius: 8
            color: row.selected ? Theme.colors.surfaceSelected : (rowMouse.containsMouse ? Theme.colors.surfacePressed : "transparent")
        }
        // A command: "/name" and its description.
        RowLayout {
            visible: row.kind !== "file"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 10
            UiText {
                text: (row.kind === "mention" ? "@" : "/") + row.title
                size: 14
                face: Typography.header
            }
            UiText {
                Layout.fillWidth: true
                text: row.subtitle
                size: 13
                color: Theme.colors.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        // A file or folder: icon, folder part and name, and its kind.
        RowLayout {
            visible: row.kind === "file"
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 12
            spacing: 10
            Rectangle {
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                radius: 16
                color: Theme.colors.surfaceHighest
                Icon {
                    anchors.centerIn: parent
                    name: row.isFolder ? "ionicons/folder-outline" : "ionicons/document-outline"
                    size: 16
                    color: Theme.colors.textSecondary
                }
            }
            // Rich text on purpose, to tint the folder part within one elided line; both parts are escaped.
            UiText {
                Layout.fillWidth: true
                textFormat: Text.StyledText
                text: "<font color=\"" + Theme.colors.textSecondary + "\">" + htmlText(row.subtitle) + "</font>" + htmlText(row.title)
                size: 14
                elide: Text.ElideMiddle
                maximumLineCount: 1
                function htmlText(s) { return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;") }
            }
            UiText {
                text: Translations.t(row.isFolder ? "agentInput.suggestion.folderLabel" : "agentInput.suggestion.fileLabel")
                size: 11
                color: Theme.colors.textSecondary
                letterSpacing: 0.4
            }
        }
        MouseArea { id: rowMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: row.clicked() }
    }
}
