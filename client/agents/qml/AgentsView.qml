import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Agents
import Tandry.Frame

// The agents list: the title with the realtime channel's status, the update banner, then the chats (a "New
// chat" card first).
Rectangle {
    id: view

    property var client: null
    readonly property alias model: threads
    readonly property alias list: list
    signal openRequested(string route)

    color: Theme.colors.groupped.background

    AgentsListModel {
        id: threads
        agents: view.client && view.client.agents ? view.client.agents : null
    }

    function open(route) {
        view.openRequested(route)
        if (view.client && view.client.navigator)
            view.client.navigator.push(route)
    }

    function chooseAgent() {
        Modal.alert(Translations.t("agents.chooseAgent"), "", [
            { text: Translations.t("agents.tuiTitle"), onPress: () => view.open(threads.chatRoute("", "tui")) },
            { text: Translations.t("agents.openclawTitle"), onPress: () => view.open(threads.chatRoute("", "openclaw")) },
            { text: Translations.t("common.cancel"), style: "cancel" }
        ])
    }

    onVisibleChanged: if (visible) threads.reload()

    readonly property string socketStatus: client && client.storage ? client.storage.socketStatus : "disconnected"

    ListView {
        id: list
        objectName: "agentsList"
        anchors.fill: parent
        model: threads
        clip: true
        activeFocusOnTab: false
        header: Column {
            width: list.width
            Item {
                width: parent.width
                height: 72
                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    UiText {
                        objectName: "agentsTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: Translations.t("tabs.agents")
                        size: 17
                        weight: Font.DemiBold
                    }
                    // The channel's status, why it is in error, and a retry.
                    StatusLine {
                        anchors.horizontalCenter: parent.horizontalCenter
                        readonly property var storage: view.client && view.client.storage ? view.client.storage : null
                        status: view.socketStatus
                        failure: storage && storage.socketFailure ? storage.socketFailure : ""
                        maxWidth: list.width - 32
                        canRetry: view.client !== null && !!view.client.apiSocket
                        onRetry: view.client.apiSocket.reconnectNow()
                    }
                }
            }
            UpdateBanner {
                width: parent.width
                client: view.client
            }
            ItemGroup {
                title: Translations.t("agents.chatsListTitle")
                ItemRow {
                    objectName: "newChatRow"
                    title: Translations.t("agents.newChat")
                    subtitle: Translations.t("agents.newChatDescription")
                    icon: "ionicons/add-circle-outline"
                    pressable: true
                    onPressed: view.chooseAgent()
                }
            }
            Item { width: 1; height: 8 }
        }
        delegate: ItemGroup {
            width: list.width
            ItemRow {
                objectName: "threadRow"
                title: model.title
                subtitle: model.subtitle
                icon: "ionicons/chatbubbles-outline"
                pressable: true
                onPressed: view.open(threads.chatRoute(model.threadId, ""))
            }
        }
        footer: Item { width: 1; height: 24 }
    }
}
