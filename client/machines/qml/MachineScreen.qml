import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Machines

// One machine (/machine/<id>): the launcher, the daemon with its stop button, recent sessions and the
// machine's details; the header's pencil renames it.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: machine
    readonly property alias launcherInput: launcher
    readonly property alias list: list
    readonly property string title: machine.found ? machine.title : ""
    readonly property string statusText: machine.found ? machine.statusText : ""
    // The header's title: the machine's name with a desktop icon, and its online state under it.
    readonly property Component headerTitle: machine.found ? titleComponent : null
    readonly property Component headerRight: machine.found ? pencil : null
    readonly property real sidePadding: width <= 700 ? 8 : 16
    // Where a route goes, for hosts without a navigator.
    signal openRequested(string route)

    color: Theme.colors.groupped.background

    MachineScreenModel {
        id: machine
        sync: screen.client && screen.client.sync ? screen.client.sync : null
        machineId: screen.routeParams.id || ""
        onAlertRequested: (title, message) => Modal.alert(title, message)
        onDirectoryApprovalRequested: (directory) => {
            Modal.confirm("Create Directory?",
                          "The directory '" + directory + "' does not exist. Would you like to create it?",
                          { cancelText: Translations.t("common.cancel"), confirmText: Translations.t("common.create") },
                          function (ok) { if (ok) machine.launch(launcher.value, true) })
        }
        onSessionOpened: (sessionId) => {
            screen.openRequested("/session/" + sessionId)
            const navigator = screen.client ? screen.client.navigator : null
            if (navigator) {
                navigator.back()
                navigator.back()
                navigator.navigateToSession(sessionId)
            }
        }
    }

    Component {
        id: titleComponent
        Column {
            objectName: "machineTitle"
            spacing: 1
            Row {
                spacing: 6
                Icon { name: "ionicons/desktop-outline"; size: 18; color: Theme.colors.header.tint; anchors.verticalCenter: parent.verticalCenter }
                UiText {
                    text: machine.title
                    face: Typography.header
                    size: 17
                    weight: Font.DemiBold
                    color: Theme.colors.header.tint
                    elide: Text.ElideRight
                }
            }
            Row {
                spacing: 5
                Rectangle {
                    width: 6; height: 6; radius: 3
                    anchors.verticalCenter: parent.verticalCenter
                    color: machine.online ? "#34C759" : "#999"
                }
                UiText {
                    objectName: "machineStatus"
                    text: screen.statusText
                    size: 12
                    color: machine.online ? "#34C759" : "#999"
                }
            }
        }
    }

    Component {
        id: pencil
        IconButton {
            objectName: "renameButton"
            implicitWidth: 32
            implicitHeight: 32
            enabled: !machine.renaming
            icon: "ionicons/pencil"
            iconSize: 22
            color: Theme.colors.text
            name: Translations.t("common.rename")
            hitSlop: 6
            onClicked: screen.askRename()
        }
    }

    readonly property string launchInput: launcher.value.trim()
    readonly property bool canLaunch: launchInput !== "" && !machine.spawning && machine.online

    function launch() {
        if (canLaunch)
            machine.launch(launcher.value, false)
    }
    function askRename() {
        Modal.prompt("Rename Machine", "Give this machine a custom name. Leave empty to use the default hostname.", {
            defaultValue: machine.displayName,
            placeholder: machine.host !== "" ? machine.host : "Enter machine name",
            cancelText: Translations.t("common.cancel"),
            confirmText: Translations.t("common.rename")
        }, function (text) { if (text !== null) machine.rename(text) })
    }
    function askStop() {
        if (machine.stopping || machine.daemonStatus === "stopped")
            return
        Modal.alert("Stop Daemon?",
                    "You will not be able to spawn new sessions on this machine until you restart the daemon on your computer again. Your current sessions will stay alive.",
                    [{ text: "Cancel", style: "cancel" },
                     { text: "Stop Daemon", style: "destructive", onPress: function () { machine.stopDaemon() } }])
    }
    function pickFolder(text) {
        launcher.value = text
        refocus.restart()
    }
    function openSession(sessionId) {
        openRequested("/session/" + sessionId)
        if (client && client.navigator)
            client.navigator.navigateToSession(sessionId)
    }
    Timer { id: refocus; interval: 50; onTriggered: { launcher.focusField(); launcher.textArea.cursorPosition = launcher.value.length } }

    UiText {
        objectName: "notFound"
        visible: !machine.found
        anchors.centerIn: parent
        text: "Machine not found"
        size: 16
        color: "#666"
    }

    ItemList {
        id: list
        anchors.fill: parent
        visible: machine.found
        refreshEnabled: true
        refreshing: machine.refreshing
        onRefreshRequested: machine.refresh()

        ItemGroup {
            objectName: "offlineGroup"
            visible: !machine.online
            ItemRow {
                title: Translations.t("machine.offlineUnableToSpawn")
                subtitle: Translations.t("machine.offlineHelp")
                subtitleLines: 0
                icon: "ionicons/desktop-outline"
                showChevron: false
            }
        }

        ItemGroup {
            objectName: "launcherGroup"
            title: Translations.t("machine.launchNewSessionInDirectory")
            opacity: machine.online ? 1 : 0.5

            Item {
                width: parent.width
                height: Math.max(52, launcher.implicitHeight + 16)
                MultiTextInput {
                    id: launcher
                    objectName: "launcherInput"
                    anchors { left: parent.left; right: startButton.left; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 8 }
                    maxHeight: 76
                    placeholder: "Enter custom path"
                    enabled: machine.online
                    keyPressHandler: (event) => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !event.shiftKey) {
                            screen.launch()
                            return true
                        }
                        return false
                    }
                }
                Rectangle {
                    id: startButton
                    objectName: "startButton"
                    anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    width: 34; height: 34; radius: 17
                    color: screen.canLaunch ? Theme.colors.text : Theme.colors.surfaceHighest
                    Accessible.role: Accessible.Button
                    Accessible.name: "Start"
                    Icon {
                        anchors.centerIn: parent
                        anchors.horizontalCenterOffset: 1
                        visible: !machine.spawning
                        name: "ionicons/play"
                        size: 16
                        color: screen.canLaunch ? Theme.colors.surface : Theme.colors.textSecondary
                    }
                    Spinner {
                        anchors.centerIn: parent
                        width: 22; height: 22
                        visible: machine.spawning
                    }
                    PressArea {
                        enabled: screen.canLaunch
                        name: "Start"
                        tip: true
                        radius: 17
                        onActivated: screen.launch()
                    }
                }
            }
            Repeater {
                model: machine.knownFolders
                ItemRow {
                    required property string modelData
                    objectName: "knownFolder:" + modelData
                    title: modelData
                    icon: "ionicons/folder-outline"
                    pressable: machine.online
                    disabled: !machine.online
                    selected: modelData === screen.launchInput
                    showChevron: false
                    onPressed: screen.pickFolder(modelData)
                }
            }
            ItemRow {
                id: toggleRow
                objectName: "folderToggle"
                visible: machine.folderToggleText !== ""
                pressable: true
                showChevron: false
                onPressed: machine.expanded = !machine.expanded
                title: ""
                UiText {
                    anchors.centerIn: parent
                    text: machine.folderToggleText
                    size: 15
                    weight: Font.Medium
                    color: Theme.dark ? Theme.colors.button.primary.tint : Theme.colors.button.primary.background
                }
            }
        }

        ItemGroup {
            objectName: "daemonGroup"
            title: Translations.t("machine.daemon")
            ItemRow {
                objectName: "daemonStatus"
                title: Translations.t("machine.status")
                showChevron: false
                rightElement: Component {
                    UiText {
                        text: machine.daemonStatus
                        size: 15
                        color: machine.daemonStatus === "likely alive" ? "#34C759" : "#FF9500"
                    }
                }
            }
            ItemRow {
                objectName: "stopDaemon"
                readonly property bool stopped: machine.daemonStatus === "stopped"
                Accessible.name: Translations.t("machine.stopDaemon")
                pressable: !stopped && !machine.stopping
                disabled: stopped || machine.stopping
                showChevron: false
                onPressed: screen.askStop()
                // The title in the daemon's status colour rather than the row's text colour.
                UiText {
                    anchors { left: parent.left; leftMargin: 60; verticalCenter: parent.verticalCenter }
                    text: Translations.t("machine.stopDaemon")
                    size: 16
                    color: machine.daemonStatus === "stopped" ? "#999" : "#FF9500"
                }
                leftElement: Component {
                    Item {
                        Icon {
                            anchors.centerIn: parent
                            visible: !machine.stopping
                            name: "ionicons/stop-circle-outline"
                            size: 24
                            color: machine.daemonStatus === "stopped" ? "#999" : "#FF9500"
                        }
                        Spinner {
                            anchors.centerIn: parent
                            width: 20; height: 20
                            visible: machine.stopping
                        }
                    }
                }
            }
            Repeater {
                model: machine.daemonDetails
                DetailRow { required property var modelData; row: modelData }
            }
        }

        ItemGroup {
            objectName: "previousGroup"
            visible: machine.previousSessions.length > 0
            title: "Previous Sessions (up to 5 most recent)"
            Repeater {
                model: machine.previousSessions
                ItemRow {
                    required property var modelData
                    objectName: "previous:" + modelData.id
                    title: modelData.title
                    subtitle: modelData.subtitle
                    pressable: true
                    onPressed: screen.openSession(modelData.id)
                }
            }
        }

        ItemGroup {
            objectName: "machineGroup"
            title: Translations.t("machine.machineGroup")
            Repeater {
                model: machine.machineDetails
                DetailRow { required property var modelData; row: modelData }
            }
        }
    }
}
