import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Settings
import Tandry.Frame

// The account screen (/settings/account): ids, profile, connected services, server, the secret key's backup
// text and the API token (hidden until revealed, copied on a click), analytics, and logging out.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: account
    readonly property alias list: list
    property string copiedMark: ""
    readonly property string customServer: client && client.customServer !== undefined ? client.customServer : ""

    color: Theme.colors.groupped.background

    function tr(key, fallback, params) {
        const text = params === undefined ? Translations.t(key) : Translations.t(key, params)
        return text && text !== key ? text : (fallback === undefined ? key : fallback)
    }

    AccountModel {
        id: account
        sync: screen.client && screen.client.sync ? screen.client.sync : null
        onAlertRequested: (title, message) => {
            const parts = message.split("|")
            Modal.alert(screen.tr(title), parts.length > 1 ? screen.tr(parts[0], parts[0], { service: parts[1] }) : screen.tr(message))
        }
        onCopied: (which) => { screen.copiedMark = which; markTimer.restart() }
    }
    Timer { id: markTimer; interval: 2000; onTriggered: screen.copiedMark = "" }

    function confirmDisconnect(key, name) {
        Modal.confirm(tr("modals.disconnectService", "Disconnect " + name, { service: name }),
                      tr("modals.disconnectServiceConfirm", "", { service: name }),
                      { confirmText: tr("modals.disconnect"), cancelText: tr("common.cancel"), destructive: true },
                      function (ok) { if (ok) account.disconnectService(key) })
    }
    function confirmGithub() {
        Modal.confirm(tr("modals.disconnectGithub"), tr("modals.disconnectGithubConfirm"),
                      { confirmText: tr("modals.disconnect"), cancelText: tr("common.cancel"), destructive: true },
                      function (ok) { if (ok) account.disconnectGitHub() })
    }
    // Signing out here offers to copy the secret key first, the only way back into the account.
    function confirmLogout() {
        SignOut.ask(screen.client, () => account.copySecret())
    }

    // Opened to show the secret key (from the question before signing out): revealed and in view.
    Component.onCompleted: {
        if (routeParams.reveal !== "secretKey")
            return
        account.secretRevealed = true
        Qt.callLater(() => {
            const card = secretCard
            list.contentY = Math.max(0, Math.min(card.mapToItem(list.contentItem, 0, 0).y - 80, list.contentHeight - list.height))
            card.forceActiveFocus()
        })
    }

    component CopyCard: Rectangle {
        id: cardRoot
        property string label
        property string value
        property bool done: false
        signal activated()
        width: parent ? parent.width : 0
        height: cardText.implicitHeight + 48
        color: "transparent"
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: label + ", " + screen.tr("common.copy", "Copy")
        Keys.onReturnPressed: activated()
        Keys.onEnterPressed: activated()
        Keys.onSpacePressed: activated()
        Column {
            id: cardText
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 44 }
            spacing: 6
            UiText { text: cardRoot.label; size: 12; weight: Font.DemiBold; color: Theme.colors.textSecondary }
            UiText {
                width: parent.width
                text: cardRoot.value
                face: Typography.mono
                size: 13
                wrapMode: Text.WrapAnywhere
            }
        }
        Icon {
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            name: cardRoot.done ? "ionicons/checkmark-circle" : "ionicons/copy-outline"
            color: cardRoot.done ? "#34C759" : Theme.colors.textSecondary
            size: 20
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: cardRoot.activated() }
        FocusRing { anchors.margins: 2; radius: 8 }
    }

    ItemList {
        id: list
        anchors.fill: parent

        ItemGroup {
            title: screen.tr("settingsAccount.accountInformation")
            ItemRow {
                title: screen.tr("settingsAccount.status")
                detail: account.signedIn ? screen.tr("settingsAccount.statusActive") : screen.tr("settingsAccount.statusNotAuthenticated")
                showChevron: false
            }
            ItemRow {
                objectName: "anonIdRow"
                title: screen.tr("settingsAccount.anonymousId")
                detail: account.anonId !== "" ? account.anonId : screen.tr("settingsAccount.notAvailable")
                pressable: account.anonId !== ""
                showChevron: false
                onPressed: account.copyId("anon")
            }
            ItemRow {
                objectName: "publicIdRow"
                title: screen.tr("settingsAccount.publicId")
                subtitle: account.publicId !== "" ? account.publicId : screen.tr("settingsAccount.notAvailable")
                pressable: account.publicId !== ""
                showChevron: false
                onPressed: account.copyId("public")
            }
        }

        ItemGroup {
            visible: account.profileShown
            title: screen.tr("settingsAccount.profile")
            ItemRow {
                visible: account.displayName !== ""
                title: screen.tr("settingsAccount.name")
                detail: account.displayName
                showChevron: false
            }
            ItemRow {
                visible: account.githubLogin !== ""
                title: screen.tr("settingsAccount.github")
                subtitle: screen.tr("settingsAccount.tapToDisconnect")
                detail: "@" + account.githubLogin
                leftElement: Component {
                    Item {
                        Avatar { visible: account.avatarUrl !== ""; size: 29; imageUrl: account.avatarUrl; anchors.centerIn: parent }
                        Icon { visible: account.avatarUrl === ""; name: "ionicons/logo-github"; size: 28; anchors.centerIn: parent; color: Theme.colors.text }
                    }
                }
                pressable: true
                onPressed: screen.confirmGithub()
            }
        }

        ItemGroup {
            objectName: "servicesGroup"
            visible: account.services.length > 0
            title: screen.tr("settings.connectedAccounts")
            Repeater {
                model: account.services
                ItemRow {
                    required property var modelData
                    objectName: "service:" + modelData.key
                    title: modelData.name
                    subtitle: "Tap to disconnect"
                    detail: "Active"
                    icon: "ionicons/sparkles-outline"
                    pressable: true
                    rightElement: account.busyService === modelData.key ? busySpinner : null
                    onPressed: screen.confirmDisconnect(modelData.key, modelData.name)
                }
            }
        }

        ItemGroup {
            objectName: "serverGroup"
            visible: screen.customServer !== ""
            title: screen.tr("settingsAccount.server")
            ItemRow {
                objectName: "serverRow"
                title: screen.customServer
                icon: "ionicons/server-outline"
                pressable: true
                onPressed: if (screen.client && screen.client.navigator) screen.client.navigator.push("/server")
            }
        }

        ItemGroup {
            title: screen.tr("settingsAccount.backup")
            footer: screen.tr("settingsAccount.backupDescription")
            ItemRow {
                objectName: "secretKeyRow"
                title: screen.tr("settingsAccount.secretKey")
                subtitle: account.secretRevealed ? screen.tr("settingsAccount.tapToHide") : screen.tr("settingsAccount.tapToReveal")
                leftElement: Component {
                    Icon { name: account.secretRevealed ? "ionicons/eye-off-outline" : "ionicons/eye-outline"; size: 28; x: 2; y: 2; color: "#FF9500" }
                }
                pressable: true
                showChevron: false
                onPressed: account.secretRevealed = !account.secretRevealed
            }
            CopyCard {
                id: secretCard
                objectName: "secretCard"
                visible: account.secretRevealed
                label: screen.tr("settingsAccount.secretKeyLabel")
                value: account.secretBackup
                done: screen.copiedMark === "secret"
                onActivated: account.copySecret()
            }
        }

        ItemGroup {
            title: "API Token"
            footer: "Use this token to authenticate with the Tandry API (e.g., for n8n or other integrations)"
            ItemRow {
                objectName: "tokenRow"
                title: "API Token"
                subtitle: account.tokenRevealed ? "Tap to hide" : "Tap to reveal"
                leftElement: Component {
                    Icon { name: account.tokenRevealed ? "ionicons/eye-off-outline" : "ionicons/eye-outline"; size: 28; x: 2; y: 2; color: "#007AFF" }
                }
                pressable: true
                showChevron: false
                onPressed: account.tokenRevealed = !account.tokenRevealed
            }
            CopyCard {
                objectName: "tokenCard"
                visible: account.tokenRevealed
                label: "API TOKEN"
                value: account.apiToken !== "" ? account.apiToken : "Not available"
                done: screen.copiedMark === "token"
                onActivated: account.copyToken()
            }
        }

        ItemGroup {
            title: screen.tr("settingsAccount.privacy")
            footer: screen.tr("settingsAccount.privacyDescription")
            SwitchRow {
                objectName: "analyticsRow"
                title: screen.tr("settingsAccount.analytics")
                subtitle: account.analyticsEnabled ? screen.tr("settingsAccount.analyticsEnabled") : screen.tr("settingsAccount.analyticsDisabled")
                icon: "ionicons/analytics-outline"
                checked: account.analyticsEnabled
                onToggled: (on) => account.setAnalyticsEnabled(on)
            }
        }

        ItemGroup {
            title: screen.tr("settingsAccount.dangerZone")
            ItemRow {
                objectName: "logoutRow"
                title: screen.tr("settingsAccount.logout")
                subtitle: screen.tr("settingsAccount.logoutSubtitle")
                leftElement: Component {
                    Icon { name: "ionicons/log-out-outline"; size: 28; x: 2; y: 2; color: "#FF3B30" }
                }
                destructive: true
                pressable: true
                showChevron: false
                onPressed: screen.confirmLogout()
            }
        }
    }

    // A spinner in a row's right slot: a row that shows `loading` drops out of the Tab order, and so would
    // lose the keyboard while its action runs.
    Component {
        id: busySpinner
        Spinner { width: 20; height: 20 }
    }
}
