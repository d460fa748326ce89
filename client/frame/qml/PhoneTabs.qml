import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Frame

// The home route on a narrow window: the tab content over a tab bar (Rooms when enabled, Terminals,
// Settings), each tab the same list or screen the wide window shows. The active tab survives while the home
// route stays mounted.
Item {
    id: tabs

    property var client: null
    readonly property var storage: client ? client.storage : null
    readonly property bool roomsEnabled: storage ? storage.settings.roomsEnabled === true : false
    property string active: "sessions"
    // Unread Rooms replies, from the program's Rooms client (none without one).
    readonly property int roomsUnread: client && client.rooms ? client.rooms.totalUnread || 0 : 0
    // Whether any Rooms agent is working on a reply.
    readonly property bool roomsWorking: client && client.rooms ? client.rooms.anyThinking === true : false
    readonly property string customServer: client && client.customServer ? client.customServer : ""
    readonly property var tabList: (roomsEnabled ? [{ id: "rooms", icon: "ionicons/chatbubbles-outline", label: "Rooms" }] : [])
        .concat([{ id: "sessions", icon: "ionicons/terminal-outline", label: Translations.t("tabs.sessions") },
                 { id: "settings", icon: "ionicons/settings-outline", label: Translations.t("tabs.settings") }])

    objectName: "phoneTabs"
    // Rooms switched off while their tab is shown: back to the sessions.
    onRoomsEnabledChanged: if (!roomsEnabled && active === "rooms") active = "sessions"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        VoiceBarSlot {
            Layout.fillWidth: true
            client: tabs.client
            variant: "full"
        }

        // Tab header: logo, title with the connection status, the tab's button.
        Item {
            Layout.fillWidth: true
            implicitHeight: Typography.headerHeight
            visible: tabs.active !== "rooms"
            Image {
                source: "qrc:/tandry/frame/128x128.png"
                width: 28; height: 28
                sourceSize: Qt.size(56, 56)
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            }
            Column {
                anchors.centerIn: parent
                UiText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: tabs.active === "settings" ? Translations.t("tabs.settings") : Translations.t("tabs.sessions")
                    face: Typography.header
                    size: 17
                    color: Theme.colors.header.tint
                }
                StatusLine {
                    anchors.horizontalCenter: parent.horizontalCenter
                    status: tabs.storage ? tabs.storage.socketStatus : ""
                    failure: tabs.storage && tabs.storage.socketFailure ? tabs.storage.socketFailure : ""
                    maxWidth: tabs.width - 128 // between the logo and the header's button
                    canRetry: tabs.client !== null && !!tabs.client.apiSocket
                    onRetry: tabs.client.apiSocket.reconnectNow()
                }
            }
            IconButton {
                visible: tabs.active === "sessions"
                objectName: "tabNewSession"
                width: 28; height: 28
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                icon: "ionicons/add"
                iconSize: 28
                name: Translations.t("newSession.title")
                hitSlop: 15
                onClicked: tabs.client.navigator.push("/new")
            }
            // The server screen, while this device talks to a server of its own choosing.
            IconButton {
                visible: tabs.active === "settings" && tabs.customServer !== ""
                objectName: "tabServer"
                width: 24; height: 24
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                icon: "ionicons/server-outline"
                iconSize: 24
                name: Translations.t("server.serverConfiguration")
                hitSlop: 12
                onClicked: tabs.client.navigator.push("/server")
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            SessionListView {
                anchors.fill: parent
                visible: tabs.active === "sessions"
                client: tabs.client
                wide: false
            }
            // The settings home, as the settings route shows it (the update banner at its top).
            ScreenSlot {
                objectName: "tabSettings"
                anchors.fill: parent
                screen: "qrc:/qt/qml/Tandry/Settings/SettingsScreen.qml"
                client: tabs.client
                active: tabs.active === "settings" && url !== ""
                visible: active
            }
            // The Rooms list on its own colour; a row opens its channel or agent over the tabs.
            Rectangle {
                anchors.fill: parent
                visible: tabs.active === "rooms"
                color: Theme.colors.rooms.sidebar
                ScreenSlot {
                    objectName: "tabRooms"
                    anchors.fill: parent
                    screen: "qrc:/qt/qml/Tandry/Rooms/RoomsSidebar.qml"
                    client: tabs.client
                    active: tabs.active === "rooms" && url !== ""
                    onNavigate: (path) => tabs.client.navigator.push(path)
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 56
            color: Theme.colors.surface
            Rectangle { width: parent.width; height: 1; color: Theme.colors.divider }
            RowLayout {
                width: Math.min(parent.width, Typography.maxWidth)
                height: parent.height
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 0
                Repeater {
                    model: tabs.tabList
                    delegate: Item {
                        required property var modelData
                        readonly property bool current: tabs.active === modelData.id
                        objectName: "tab:" + modelData.id
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Accessible.role: Accessible.PageTab
                        Accessible.name: modelData.label
                        Column {
                            anchors.centerIn: parent
                            spacing: 3
                            Icon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: modelData.icon
                                size: 16
                                color: current ? Theme.colors.text : Theme.colors.textSecondary
                                Rectangle {
                                    objectName: "workingDot"
                                    visible: modelData.id === "rooms" && tabs.roomsWorking
                                    x: -6
                                    y: -3
                                    width: 9; height: 9; radius: 4.5
                                    color: "#a6da95"
                                    // A ring of the bar's colour keeps the dot apart from the icon it overlaps.
                                    border.width: 1.5
                                    border.color: Theme.colors.surface
                                }
                                Rectangle {
                                    objectName: "unreadBadge"
                                    readonly property string label: WindowRules.countBadge(tabs.roomsUnread)
                                    visible: modelData.id === "rooms" && label !== ""
                                    x: parent.width - 4
                                    y: -6
                                    height: 16
                                    width: Math.max(18, badgeText.implicitWidth + 8)
                                    radius: 8
                                    color: "#5b9df9"
                                    UiText { id: badgeText; anchors.centerIn: parent; text: parent.label; size: 10; color: "white" }
                                }
                            }
                            UiText {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: modelData.label
                                size: 10
                                face: current ? Typography.defaultFace("semiBold") : Typography.defaultFace()
                                color: current ? Theme.colors.text : Theme.colors.textSecondary
                            }
                        }
                        PressArea {
                            name: modelData.label
                            hitSlop: 8
                            Accessible.role: Accessible.PageTab
                            Accessible.selected: current
                            onActivated: tabs.active = modelData.id
                        }
                    }
                }
            }
        }
    }
}
