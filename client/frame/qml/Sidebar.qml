import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Frame

// The permanent sidebar of a wide window: header with the connection status and the collapse button, the
// segments when Rooms are on, the session list, and the floating footer (new session, the profile row that
// opens the settings home).
Rectangle {
    id: sidebar

    property var client: null
    readonly property var storage: client ? client.storage : null
    readonly property var navigator: client ? client.navigator : null
    readonly property bool roomsEnabled: storage ? storage.settings.roomsEnabled === true : false
    // Chosen once, from the path the sidebar opens on, and from then on only by the segment buttons.
    property string segment: "sessions"
    readonly property var profile: storage ? storage.profile : ({})
    // Unread Rooms replies, from the program's Rooms client (none without one).
    readonly property int roomsUnread: client && client.rooms ? client.rooms.totalUnread || 0 : 0
    // Whether any Rooms agent is working on a reply.
    readonly property bool roomsWorking: client && client.rooms ? client.rooms.anyThinking === true : false

    objectName: "sidebar"
    color: Theme.colors.groupped.background

    Rectangle { anchors { top: parent.top; bottom: parent.bottom; right: parent.right } width: 1; color: Theme.colors.divider }

    ColumnLayout {
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        Item {
            Layout.fillWidth: true
            implicitHeight: Typography.headerHeight
            Image {
                source: "qrc:/tandry/frame/128x128.png"
                width: 24; height: 24
                sourceSize: Qt.size(48, 48)
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            }
            Column {
                anchors.centerIn: parent
                spacing: 1
                UiText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: sidebar.segment === "rooms" ? "Rooms" : Translations.t("sidebar.sessionsTitle")
                    face: Typography.header
                    size: 17
                    color: Theme.colors.header.tint
                }
                StatusLine {
                    anchors.horizontalCenter: parent.horizontalCenter
                    status: sidebar.storage ? sidebar.storage.socketStatus : ""
                    failure: sidebar.storage && sidebar.storage.socketFailure ? sidebar.storage.socketFailure : ""
                    fontSize: 11
                    maxWidth: sidebar.width - 96 // between the icon and the collapse button
                    canRetry: sidebar.client !== null && !!sidebar.client.apiSocket
                    onRetry: sidebar.client.apiSocket.reconnectNow()
                }
            }
            IconButton {
                objectName: "sidebarCollapse"
                width: 22; height: 22
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                icon: "ionicons/chevron-back"
                iconSize: 22
                name: Translations.t("sidebar.collapse")
                hitSlop: 12
                onClicked: sidebar.collapse()
            }
        }

        Rectangle {
            visible: sidebar.roomsEnabled
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            implicitHeight: 36
            radius: 10
            color: Theme.colors.surfaceHighest
            RowLayout {
                anchors.fill: parent
                anchors.margins: 3
                spacing: 3
                Repeater {
                    model: [{ id: "rooms", icon: "ionicons/chatbubbles-outline", label: Translations.t("sidebar.rooms") },
                            { id: "sessions", icon: "ionicons/code-slash-outline", label: Translations.t("sidebar.code") }]
                    delegate: Rectangle {
                        id: segmentButton
                        required property var modelData
                        readonly property bool active: sidebar.segment === modelData.id
                        objectName: "segment:" + modelData.id
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        radius: 8
                        color: active ? Theme.colors.surface : "transparent"
                        border.width: active ? 1 : 0
                        border.color: Theme.colors.divider
                        Row {
                            anchors.centerIn: parent
                            spacing: 6
                            Icon {
                                name: modelData.icon
                                size: 15
                                color: active ? Theme.colors.text : Theme.colors.textSecondary
                                anchors.verticalCenter: parent.verticalCenter
                                Rectangle {
                                    objectName: "roomsWorkingDot"
                                    visible: modelData.id === "rooms" && sidebar.roomsWorking
                                    x: -5
                                    y: -3
                                    width: 9; height: 9; radius: 4.5
                                    color: "#a6da95"
                                    // A ring of the button's colour keeps the dot apart from the icon it overlaps.
                                    border.width: 1.5
                                    border.color: segmentButton.active ? Theme.colors.surface : Theme.colors.surfaceHighest
                                }
                            }
                            UiText { text: modelData.label; size: 13; color: active ? Theme.colors.text : Theme.colors.textSecondary; anchors.verticalCenter: parent.verticalCenter }
                            Rectangle {
                                objectName: "roomsBadge"
                                readonly property string label: WindowRules.countBadge(sidebar.roomsUnread)
                                visible: modelData.id === "rooms" && label !== ""
                                anchors.verticalCenter: parent.verticalCenter
                                height: 16
                                width: Math.max(18, roomsBadgeText.implicitWidth + 8)
                                radius: 8
                                color: "#5b9df9"
                                UiText { id: roomsBadgeText; anchors.centerIn: parent; text: parent.label; size: 10; color: "white" }
                            }
                        }
                        PressArea {
                            name: modelData.label
                            Accessible.role: Accessible.PageTab
                            Accessible.selected: segmentButton.active
                            onActivated: sidebar.choose(modelData.id)
                        }
                    }
                }
            }
        }

        VoiceBarSlot {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            client: sidebar.client
            variant: "sidebar"
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SessionListView {
                anchors.fill: parent
                visible: sidebar.segment === "sessions"
                client: sidebar.client
                wide: true
                bottomSpace: footer.height + 32
            }
            // The Rooms list is the Rooms module's; a row opens its thread in place of the one on screen.
            ScreenSlot {
                objectName: "sidebarRooms"
                anchors.fill: parent
                screen: "qrc:/qt/qml/Tandry/Rooms/RoomsSidebar.qml"
                client: sidebar.client
                active: sidebar.segment === "rooms" && url !== ""
                visible: active
                onNavigate: (path) => sidebar.openRoomsPath(path)
            }

            Rectangle {
                visible: footer.visible
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: footer.height + 40
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.3; color: Theme.colors.groupped.background }
                    GradientStop { position: 1; color: Theme.colors.groupped.background }
                }
            }

            ColumnLayout {
                id: footer
                visible: sidebar.segment === "sessions"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
                spacing: 8

                Rectangle {
                    objectName: "sidebarNewSession"
                    Layout.fillWidth: true
                    implicitHeight: 44
                    radius: 12
                    color: newPress.pressed ? Theme.colors.fab.backgroundPressed : Theme.colors.fab.background
                    layer.enabled: false
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        Icon { name: "ionicons/add"; size: 20; color: Theme.colors.fab.icon; anchors.verticalCenter: parent.verticalCenter }
                        UiText {
                            text: Translations.t("newSession.title")
                            face: Typography.defaultFace("semiBold")
                            size: 16
                            color: Theme.colors.fab.icon
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    PressArea { id: newPress; name: Translations.t("newSession.title"); radius: 12; onActivated: sidebar.navigator.push("/new") }
                }

                Rectangle {
                    objectName: "sidebarProfile"
                    Layout.fillWidth: true
                    implicitHeight: 56
                    radius: 12
                    color: Theme.colors.surfaceHigh
                    border.width: 1
                    border.color: Theme.colors.divider
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 10
                        Avatar { size: 34; Layout.alignment: Qt.AlignVCenter }
                        ColumnLayout {
                            spacing: 0
                            Layout.fillWidth: true
                            UiText {
                                text: sidebar.displayName()
                                face: Typography.defaultFace("semiBold")
                                size: 14
                                color: Theme.colors.text
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            UiText { text: Translations.t("sidebar.editProfile"); size: 12; color: Theme.colors.textSecondary }
                        }
                        Icon { name: "ionicons/settings-outline"; size: 20; color: Theme.colors.textSecondary; Layout.preferredWidth: 20; Layout.preferredHeight: 20 }
                    }
                    // The whole row opens the settings home, where the account's profile is shown (the Rooms
                    // profile has its own row in the Rooms list).
                    PressArea {
                        objectName: "sidebarProfilePress"
                        name: Translations.t("sidebar.editProfile")
                        radius: 12
                        onActivated: sidebar.navigator.push("/settings")
                    }
                }
            }
        }
    }

    function displayName() {
        const first = profile && profile.firstName ? profile.firstName : ""
        const last = profile && profile.lastName ? profile.lastName : ""
        const name = (first + " " + last).trim()
        return name !== "" ? name : (profile && profile.username ? profile.username : "Tandry")
    }

    function collapse() {
        if (storage)
            storage.setLocalSetting("sidebarCollapsed", true)
    }

    Component.onCompleted: segment = navigator && navigator.currentPath.indexOf("/rooms") === 0 ? "rooms" : "sessions"

    // A Rooms row: its thread takes the place of the Rooms thread on screen; editors and search open over it.
    function openRoomsPath(path) {
        if (!navigator)
            return
        if (path.indexOf("/rooms?") === 0 && navigator.currentPath.indexOf("/rooms") === 0 && navigator.replace)
            navigator.replace(path)
        else
            navigator.push(path)
    }

    function choose(id) {
        segment = id
        if (id === "rooms")
            navigator.push("/rooms")
        else if (navigator.currentPath.indexOf("/rooms") === 0)
            navigator.popToHome()
    }
}
