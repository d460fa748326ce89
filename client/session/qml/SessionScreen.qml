import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Session
import Tandry.Composer

// One open agent session (/session/<id>): its header, its messages growing upwards from the composer, and the
// composer. Shows a spinner until the store's data is ready and a notice once the session is deleted.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: sessionModel
    readonly property var storage: client ? client.storage : null
    readonly property var navigator: client ? client.navigator : null
    readonly property Item chatList: listLoader.item
    readonly property Item composer: composerLoader.item
    // The composer's status line: the session's status text, its colours and whether the dot pulses.
    readonly property var connectionStatus: sessionModel.statusText === "" ? null
        : { text: sessionModel.statusText, color: sessionModel.statusColor, dotColor: sessionModel.statusDotColor,
            isPulsing: sessionModel.statusPulsing }
    // The message list is first drawn just after the screen, so that a long session opens at once.
    property bool listReady: false

    objectName: "sessionScreen"
    color: Theme.colors.surface

    SessionScreenModel {
        id: sessionModel
        sync: screen.client && screen.client.sync ? screen.client.sync : null
        storage: screen.client && screen.client.storage ? screen.client.storage : null
        sessionId: screen.routeParams && screen.routeParams.id ? screen.routeParams.id : ""
    }

    Timer { interval: 10; running: true; onTriggered: screen.listReady = true }
    // "Today" turns into "Yesterday" at midnight.
    Timer { interval: 60000; running: screen.visible; repeat: true; onTriggered: sessionModel.refreshTimeLabels() }

    // Focus and app state: the draft comes back on focus and is saved when the app leaves the foreground.
    // Shown again (a screen above it closed): the draft comes back into an empty composer, which takes focus.
    onVisibleChanged: if (visible) { sessionModel.restoreDraft(); Qt.callLater(screen.focusComposer) }
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                sessionModel.restoreDraft()
            else
                sessionModel.saveDraftNow()
        }
    }
    Component.onDestruction: sessionModel.saveDraftNow()
    // A dialog or the palette that closes over the screen (one that opened this session too) leaves the
    // keyboard nowhere: it comes back to the composer.
    Connections {
        target: Modal
        function onStackChanged() {
            if (Modal.count === 0)
                Qt.callLater(screen.takeKeyboardIfNowhere)
        }
    }
    function takeKeyboardIfNowhere() {
        const window = Window.window
        const holder = window ? window.activeFocusItem : null
        if (visible && (holder === null || holder === window.contentItem || !holder.visible))
            focusComposer()
    }

    function goBack() {
        // A tablet-sized window (shorter side of 600 or more) whose sidebar is collapsed opens the sidebar.
        if (WindowClass.tablet && storage && storage.localSettings.sidebarCollapsed === true) {
            storage.setLocalSetting("sidebarCollapsed", false)
            return
        }
        if (navigator)
            navigator.back()
    }
    function openInfo() {
        if (navigator && sessionModel.sessionId !== "")
            navigator.push("/session/" + encodeURIComponent(sessionModel.sessionId) + "/info")
    }
    function focusComposer() {
        if (composerLoader.item && composerLoader.item.focusInput)
            composerLoader.item.focusInput()
    }

    SessionHeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: sessionModel.title
        subtitle: sessionModel.subtitle
        avatarId: sessionModel.avatarId
        flavor: sessionModel.flavor
        online: sessionModel.online
        connected: sessionModel.connected
        canGoBack: screen.navigator !== null
        onBackPressed: screen.goBack()
        onAvatarPressed: screen.openInfo()
    }

    // Before the data is ready.
    Spinner {
        objectName: "sessionLoading"
        anchors.centerIn: parent
        width: 32; height: 32
        visible: sessionModel.state === "loading"
    }

    // The session is gone.
    ColumnLayout {
        objectName: "sessionDeleted"
        visible: sessionModel.state === "deleted"
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 420)
        spacing: 8
        Icon { Layout.alignment: Qt.AlignHCenter; Layout.preferredWidth: 48; Layout.preferredHeight: 48; name: "ionicons/trash-outline"; size: 48; color: Theme.colors.textSecondary }
        UiText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Translations.t("errors.sessionDeleted")
            size: 20
            weight: Font.DemiBold
            color: Theme.colors.text
        }
        UiText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Translations.t("errors.sessionDeletedDescription")
            size: 15
            wrapMode: Text.Wrap
            color: Theme.colors.textSecondary
        }
    }

    // The session body: messages (or the empty state) above the composer.
    Item {
        id: body
        objectName: "sessionBody"
        visible: sessionModel.state === "body"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }

        Item {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: composerArea.top }

            Loader {
                id: listLoader
                anchors.fill: parent
                active: screen.listReady && sessionModel.hasMessages
                sourceComponent: ChatList {
                    rows: sessionModel.messages
                    metadata: sessionModel.metadata
                    sessionId: sessionModel.sessionId
                    client: screen.client
                    controlledByUser: sessionModel.controlledByUser
                    // Room for the oldest message to scroll clear of the update pill.
                    farEndSpace: sessionModel.showUpdatePill ? 72 : 32
                    returnKeyboard: screen.focusComposer
                    tabOutOfPrompt: () => {
                        if (composerLoader.item && composerLoader.item.input)
                            composerLoader.item.input.focusAfterField()
                    }
                }
            }
            SessionEmptyState {
                anchors.fill: parent
                visible: !sessionModel.hasMessages && sessionModel.messagesLoaded
                machineIcon: sessionModel.machineIcon
                host: sessionModel.host
                path: sessionModel.subtitle
                createdText: sessionModel.createdText
            }
            Spinner {
                anchors.centerIn: parent
                width: 28; height: 28
                visible: !sessionModel.hasMessages && !sessionModel.messagesLoaded && sessionModel.state === "body"
            }

            SessionUpdatePill {
                objectName: "updatePill"
                visible: sessionModel.showUpdatePill
                anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 8 }
                onDismissed: sessionModel.dismissUpdatePill()
            }
        }

        Item {
            id: composerArea
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 16 }
            height: composerLoader.item ? composerLoader.item.implicitHeight : 0

            Loader {
                id: composerLoader
                width: Math.min(parent.width - 24, Typography.maxWidth - 24)
                anchors.horizontalCenter: parent.horizontalCenter
                active: sessionModel.state === "body"
                focus: true
                sourceComponent: composerComponent
                onLoaded: Qt.callLater(screen.focusComposer)
            }
        }
    }

    // The composer keeps the draft through its two-way value.
    Component {
        id: composerComponent
        SessionComposer {
            id: sessionComposer
            client: screen.client
            sessionId: sessionModel.sessionId
            metadata: sessionModel.metadata
            // A Binding, so that it holds after the composer writes the value it is typed.
            Binding { target: sessionComposer; property: "value"; value: sessionModel.text }
            // The session's status line above the field, and whether the context size always shows.
            connectionStatus: screen.connectionStatus
            alwaysShowContextSize: sessionModel.alwaysShowContextSize
            onValueChanged: sessionModel.text = value
            // The files button, answered below, with the experiments setting on.
            Binding { target: sessionComposer.input; property: "canOpenFiles"; value: sessionModel.experiments }
            // Tab from the field visits a prompt that waits for an answer before the composer's buttons.
            Component.onCompleted: sessionComposer.input.tabDetour = () => screen.chatList ? screen.chatList.pendingPromptStop() : null
        }
    }

    // The files button, with the experiments setting on: the session's files screen.
    readonly property var fileBrowserInput: sessionModel.experiments && composerLoader.item
                                            && composerLoader.item.input ? composerLoader.item.input : null
    Connections {
        target: screen.fileBrowserInput
        function onFileViewerPress() { screen.openFiles() }
    }
    function openFiles() {
        if (navigator && sessionModel.sessionId !== "")
            navigator.push("/session/" + encodeURIComponent(sessionModel.sessionId) + "/files")
    }
}
