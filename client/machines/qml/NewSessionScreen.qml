import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Composer
import Tandry.Machines

// Starts an agent on a chosen machine and folder with its first message (/new, shown as a modal; query
// `prompt` and `dataId`). The pickers hand their choice back through NewSessionCallbacks.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: newSession
    readonly property alias composer: composer
    readonly property real sidePadding: width <= 700 ? 8 : 16
    // Where a route goes, for hosts without a navigator.
    signal openRequested(string route)

    color: Theme.colors.groupped.background

    NewSessionModel {
        id: newSession
        sync: screen.client && screen.client.sync ? screen.client.sync : null
        onAlertRequested: (title, message) => Modal.alert(title, message)
        onSessionStarted: (sessionId) => {
            const navigator = screen.client ? screen.client.navigator : null
            screen.openRequested("/session/" + sessionId)
            if (navigator) {
                navigator.back()
                navigator.navigateToSession(sessionId)
            }
        }
    }

    Connections {
        target: NewSessionCallbacks
        function onMachineSelected(machineId) { newSession.selectMachine(machineId) }
        function onPathSelected(path) { newSession.selectPath(path) }
    }

    Component.onCompleted: {
        newSession.open(routeParams.prompt || "", routeParams.dataId || "")
        focusTimer.start()
    }
    // The composer takes the keyboard once it exists, with the cursor after a handed-over prompt.
    Timer {
        id: focusTimer
        interval: 0
        onTriggered: {
            const end = newSession.text.length
            composer.setTextAndSelection(newSession.text, end, end)
            screen.focusComposer()
        }
    }

    // Back from a picker (or a screen opened from here): the composer takes the keyboard again.
    onVisibleChanged: if (visible) Qt.callLater(screen.focusComposer)

    function open(route) {
        if (route === "")
            return
        openRequested(route)
        if (client && client.navigator)
            client.navigator.push(route)
    }
    function pickMachine() { open(newSession.machinePickerRoute()) }
    function pickPath() { open(newSession.pathPickerRoute()) }
    function focusComposer() { composer.focusInput() }
    function send() {
        if (newSession.text.trim() === "" || newSession.sending)
            return
        newSession.start()
    }
    function joinFromLink() {
        Modal.prompt(Translations.t("sessionShare.joinTitle"), Translations.t("sessionShare.pasteLinkDescription"), {
            placeholder: newSession.shareLinkPlaceholder(),
            confirmText: Translations.t("sessionShare.join")
        }, function (text) {
            if (text === null || text.trim() === "")
                return
            const route = newSession.joinRoute(text)
            if (route === "")
                Modal.alert(Translations.t("sessionShare.invalidLink"), Translations.t("sessionShare.invalidLinkDescription"))
            else
                screen.open(route)
        })
    }

    ItemList {
        id: list
        anchors.fill: parent

        Item { width: 1; height: 8 }

        ItemGroup {
            objectName: "sessionTypeGroup"
            visible: newSession.worktreeOffered
            title: Translations.t("newSession.sessionType.title")
            Repeater {
                model: ["simple", "worktree"]
                ItemRow {
                    required property string modelData
                    objectName: "sessionType:" + modelData
                    title: Translations.t("newSession.sessionType." + modelData)
                    pressable: true
                    showChevron: false
                    // The row's slot sizes what it holds: the radio mark sits centred in a plain item.
                    leftElement: Component {
                        Item {
                            Rectangle {
                                objectName: "radioMark"
                                anchors.centerIn: parent
                                width: 20; height: 20; radius: 10
                                color: "transparent"
                                border.width: 2
                                border.color: newSession.sessionType === modelData ? Theme.colors.text : Theme.colors.textSecondary
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 10; height: 10; radius: 5
                                    visible: newSession.sessionType === modelData
                                    color: Theme.colors.text
                                }
                            }
                        }
                    }
                    onPressed: newSession.sessionType = modelData
                }
            }
        }

        Item {
            width: list.width
            height: composerColumn.implicitHeight + 8
            ColumnLayout {
                id: composerColumn
                width: Math.min(list.width, Typography.maxWidth) - 2 * screen.sidePadding
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8
                spacing: 10

                // The agent, machine and folder chips and the mode menus live in the composer's action row.
                AgentInput {
                    id: composer
                    objectName: "newSessionComposer"
                    Layout.fillWidth: true
                    fullWidth: true
                    placeholder: Translations.t("session.inputPlaceholder")
                    autocompletePrefixes: []
                    value: newSession.text
                    agentType: newSession.agent
                    // No machine chosen: the chip says there is none.
                    machineName: newSession.machineId === "" ? null : newSession.machineName
                    // Shown under the machine's home as "~/…"; the session starts in `newSession.path`.
                    currentPath: newSession.displayPath
                    permissionMode: newSession.permissionMode
                    modelMode: newSession.modelMode
                    effortMode: newSession.effortMode
                    isSending: newSession.sending
                    isSendDisabled: newSession.sending || newSession.text.trim() === ""
                    canPickAgent: true
                    canPickMachine: true
                    canPickPath: true
                    canChangePermissionMode: true
                    canChangeModelMode: true
                    canChangeEffortMode: true
                    onChangeText: (text) => newSession.text = text
                    onSend: screen.send()
                    onAgentClick: newSession.cycleAgent()
                    onMachineClick: screen.pickMachine()
                    onPathClick: screen.pickPath()
                    onPermissionModeChange: (mode) => newSession.permissionMode = mode
                    onModelModeChange: (mode) => newSession.modelMode = mode
                    onEffortModeChange: (mode) => newSession.effortMode = mode
                }

                Chip {
                    objectName: "joinChip"
                    Layout.maximumWidth: composerColumn.width
                    Layout.leftMargin: 4
                    icon: "ionicons/people-outline"
                    text: Translations.t("sessionShare.joinFromLink")
                    onClicked: screen.joinFromLink()
                }

                Rectangle {
                    objectName: "branchField"
                    visible: newSession.worktreeOffered && newSession.sessionType === "worktree"
                    Layout.fillWidth: true
                    implicitHeight: 44
                    radius: 12
                    color: Theme.colors.input.background
                    border.width: 1
                    border.color: branchInput.activeFocus ? Theme.colors.textLink : Theme.colors.divider
                    RowLayout {
                        anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
                        spacing: 8
                        Icon { name: "ionicons/git-branch-outline"; size: 16; Layout.preferredWidth: 16; Layout.preferredHeight: 16; color: Theme.colors.textSecondary }
                        QQC.TextField {
                            id: branchInput
                            objectName: "branchInput"
                            Layout.fillWidth: true
                            text: newSession.branchName
                            onTextEdited: newSession.branchName = text
                            placeholderText: "Branch name (optional)"
                            placeholderTextColor: Theme.colors.input.placeholder
                            color: Theme.colors.input.text
                            font: Typography.font(Typography.mono, 14)
                            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                            background: null
                            selectByMouse: true
                        }
                    }
                }
            }
        }
    }
}
