import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Settings
import Tandry.Frame

// The settings home (/settings, and the settings tab of a narrow window): the update banner, profile card,
// connected accounts (vendors and the agent gateways), machines, the settings screens, the developer group
// while developer mode is on, and about (ten quick taps on the version toggle developer mode).
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property var storage: client && client.storage ? client.storage : null
    readonly property var settings: storage ? storage.settings : ({})
    readonly property var localSettings: storage ? storage.localSettings : ({})
    readonly property bool experiments: settings.experiments === true
    readonly property bool devMode: localSettings.devModeEnabled === true
    readonly property alias versionTaps: taps
    readonly property alias list: list
    readonly property string version: Qt.application.version !== "" ? Qt.application.version : "1.0.0"
    signal openRequested(string route)

    color: Theme.colors.groupped.background

    function tr(key, fallback, params) {
        const text = params === undefined ? Translations.t(key) : Translations.t(key, params)
        return text && text !== key ? text : (fallback === undefined ? key : fallback)
    }
    function open(route) {
        screen.openRequested(route)
        if (client && client.navigator)
            client.navigator.push(route)
    }

    AccountModel {
        id: account
        sync: screen.client && screen.client.sync ? screen.client.sync : null
        onAlertRequested: (title, message) => {
            const parts = message.split("|")
            Modal.alert(screen.tr(title), parts.length > 1 ? screen.tr(parts[0], parts[0], { service: parts[1] }) : screen.tr(message))
        }
        onOpenUrlRequested: (url) => Links.open(url)
    }

    MultiClick {
        id: taps
        requiredClicks: 10
        resetTimeout: 2000
        onTriggered: {
            const on = !screen.devMode
            if (screen.storage)
                screen.storage.setLocalSetting("devModeEnabled", on)
            Modal.alert(screen.tr("modals.developerMode"), screen.tr(on ? "modals.developerModeEnabled" : "modals.developerModeDisabled"))
        }
    }

    // A vendor row: its connection screen while not connected, else the question whether to disconnect.
    function servicePressed(key, name, route) {
        if (account.connectedKeys.indexOf(key) < 0) {
            open(route)
            return
        }
        Modal.confirm(tr("modals.disconnectService", "Disconnect " + name, { service: name }),
                      tr("modals.disconnectServiceConfirm", "", { service: name }),
                      { confirmText: tr("modals.disconnect"), cancelText: tr("common.cancel"), destructive: true },
                      function (ok) { if (ok) account.disconnectService(key) })
    }
    function zaiPressed() {
        if (account.zaiConnected) {
            Modal.confirm(tr("modals.disconnectService", "Disconnect Z.ai", { service: "Z.ai" }),
                          tr("modals.disconnectServiceConfirm", "", { service: "Z.ai" }),
                          { confirmText: tr("modals.disconnect"), cancelText: tr("common.cancel"), destructive: true },
                          function (ok) { if (ok) account.disconnectService("zai") })
            return
        }
        Modal.prompt("Z.ai", tr("settings.zaiKeyPrompt"), {
            placeholder: "API key", inputType: "secure-text",
            confirmText: tr("common.save"), cancelText: tr("common.cancel")
        }, function (text) { if (text !== null && text !== undefined) account.connectZai(text) })
    }
    function githubPressed() {
        if (!account.githubConnected) {
            account.connectGitHub()
            return
        }
        Modal.confirm(tr("modals.disconnectGithub"), tr("modals.disconnectGithubConfirm"),
                      { confirmText: tr("modals.disconnect"), cancelText: tr("common.cancel"), destructive: true },
                      function (ok) { if (ok) account.disconnectGitHub() })
    }

    ItemList {
        id: list
        anchors.fill: parent

        UpdateBanner {
            width: parent.width
            client: screen.client
        }

        Item {
            width: parent.width
            height: card.height + 24
            Rectangle {
                id: card
                objectName: "profileCard"
                width: Math.min(parent.width, Typography.maxWidth) - 32
                anchors.horizontalCenter: parent.horizontalCenter
                y: 16
                height: cardColumn.implicitHeight + 40
                radius: 12
                color: Theme.colors.surface
                Column {
                    id: cardColumn
                    anchors.centerIn: parent
                    width: parent.width - 32
                    spacing: 8
                    Avatar {
                        visible: account.firstName !== ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        size: 90
                        imageUrl: account.avatarUrl
                    }
                    UiText {
                        visible: account.firstName !== ""
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: account.displayName
                        size: 20
                        weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    UiText {
                        visible: account.firstName !== "" && account.bio !== ""
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: account.bio
                        size: 14
                        color: Theme.colors.textSecondary
                        wrapMode: Text.Wrap
                    }
                    UiText {
                        objectName: "blockLetters"
                        visible: account.firstName === ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        face: Typography.mono
                        size: 10
                        lineHeight: 12
                        lineHeightMode: Text.FixedHeight
                        text: "████████╗ █████╗ ███╗   ██╗██████╗ ██████╗ ██╗   ██╗\n" +
                              "╚══██╔══╝██╔══██╗████╗  ██║██╔══██╗██╔══██╗╚██╗ ██╔╝\n" +
                              "   ██║   ███████║██╔██╗ ██║██║  ██║██████╔╝ ╚████╔╝ \n" +
                              "   ██║   ██╔══██║██║╚██╗██║██║  ██║██╔══██╗  ╚██╔╝  \n" +
                              "   ██║   ██║  ██║██║ ╚████║██████╔╝██║  ██║   ██║   \n" +
                              "   ╚═╝   ╚═╝  ╚═╝╚═╝  ╚═══╝╚═════╝ ╚═╝  ╚═╝   ╚═╝   "
                        Accessible.name: "TANDRY"
                    }
                }
            }
        }

        ItemGroup {
            title: screen.tr("settings.connectedAccounts")
            Repeater {
                model: [{ key: "anthropic", name: "Claude Code", service: "Claude", route: "/settings/connect/claude", icon: "ionicons/sparkles-outline" },
                        { key: "gemini", name: "Google Gemini", service: "Gemini", route: "/settings/connect/gemini", icon: "ionicons/logo-google" },
                        { key: "qwen", name: "Qwen Code", service: "Qwen", route: "/settings/connect/qwen", icon: "ionicons/cloud-outline" }]
                ItemRow {
                    required property var modelData
                    objectName: modelData.key + "Row"
                    title: modelData.name
                    subtitle: account.connectedKeys.indexOf(modelData.key) >= 0 ? screen.tr("status.connected") : screen.tr("settings.connectAccount")
                    icon: modelData.icon
                    pressable: true
                    rightElement: account.busyService === modelData.key ? busySpinner : null
                    onPressed: screen.servicePressed(modelData.key, modelData.service, modelData.route)
                }
            }
            ItemRow {
                objectName: "zaiRow"
                title: "Z.ai"
                subtitle: account.zaiConnected ? screen.tr("status.connected") : screen.tr("settings.zaiAddKey")
                icon: "ionicons/key-outline"
                pressable: true
                rightElement: account.busyService === "zai" ? busySpinner : null
                onPressed: screen.zaiPressed()
            }
            ItemRow {
                objectName: "githubRow"
                title: screen.tr("settings.github")
                subtitle: account.githubConnected ? screen.tr("status.connected") : screen.tr("settings.connectGithubAccount")
                leftElement: Component {
                    Icon { name: "ionicons/logo-github"; size: 28; x: 2; y: 2; color: account.githubConnected ? Theme.colors.status.connected : Theme.colors.textSecondary }
                }
                pressable: true
                onPressed: screen.githubPressed()
            }
            // The agent gateways of each machine: where agent chat and Rooms reach the agents.
            ItemRow {
                objectName: "tuiRow"
                title: screen.tr("agents.tuiTitle")
                subtitle: screen.tr("agents.gatewaySectionTitle")
                icon: "ionicons/terminal-outline"
                pressable: true
                onPressed: screen.open("/settings/connect/tui")
            }
            ItemRow {
                objectName: "openclawRow"
                title: screen.tr("agents.openclawTitle")
                subtitle: screen.tr("agents.gatewaySectionTitle")
                icon: "ionicons/git-network-outline"
                pressable: true
                onPressed: screen.open("/settings/connect/openclaw")
            }
        }

        ItemGroup {
            visible: account.machines.length > 0
            title: screen.tr("settings.machines")
            Repeater {
                model: account.machines
                ItemRow {
                    required property var modelData
                    title: modelData.title
                    subtitle: modelData.subtitleParts.slice(0, -1).concat([screen.tr(modelData.subtitleParts[modelData.subtitleParts.length - 1])]).join(" • ")
                    leftElement: Component {
                        Icon { name: "ionicons/desktop-outline"; size: 28; x: 2; y: 2; color: modelData.online ? Theme.colors.status.connected : Theme.colors.status.disconnected }
                    }
                    pressable: true
                    onPressed: screen.open("/machine/" + encodeURIComponent(modelData.id))
                }
            }
        }

        ItemGroup {
            title: screen.tr("settings.features")
            ItemRow { objectName: "accountRow"; title: screen.tr("settings.account"); subtitle: screen.tr("settings.accountSubtitle"); icon: "ionicons/person-circle-outline"; pressable: true; onPressed: screen.open("/settings/account") }
            ItemRow { objectName: "appearanceRow"; title: screen.tr("settings.appearance"); subtitle: screen.tr("settings.appearanceSubtitle"); icon: "ionicons/color-palette-outline"; pressable: true; onPressed: screen.open("/settings/appearance") }
            ItemRow { objectName: "voiceRow"; title: screen.tr("settings.voiceAssistant"); subtitle: screen.tr("settings.voiceAssistantSubtitle"); icon: "ionicons/mic-outline"; pressable: true; onPressed: screen.open("/settings/voice") }
            ItemRow { objectName: "featuresRow"; title: screen.tr("settings.featuresTitle"); subtitle: screen.tr("settings.featuresSubtitle"); icon: "ionicons/flask-outline"; pressable: true; onPressed: screen.open("/settings/features") }
            ItemRow { objectName: "usageRow"; visible: screen.experiments; title: screen.tr("settings.usage"); subtitle: screen.tr("settings.usageSubtitle"); icon: "ionicons/bar-chart-outline"; pressable: true; onPressed: screen.open("/settings/usage") }
        }

        // The desktop has no address bar: these screens have no other way in but the palette.
        ItemGroup {
            objectName: "documentsGroup"
            ItemRow { objectName: "friendsRow"; title: screen.tr("navigation.friends"); subtitle: screen.tr("settings.friendsSubtitle"); icon: "ionicons/people-outline"; pressable: true; onPressed: screen.open("/friends") }
            ItemRow { objectName: "artifactsRow"; title: "Artifacts"; subtitle: "Your encrypted documents"; icon: "ionicons/document-text-outline"; pressable: true; onPressed: screen.open("/artifacts") }
            ItemRow { objectName: "tasksRow"; title: "Tasks"; subtitle: "Your task list"; icon: "ionicons/checkbox-outline"; pressable: true; onPressed: screen.open("/tand") }
        }

        ItemGroup {
            objectName: "developerGroup"
            visible: screen.devMode
            title: screen.tr("settings.developer")
            ItemRow { title: screen.tr("settings.developerTools"); icon: "ionicons/construct-outline"; pressable: true; onPressed: screen.open("/dev") }
        }

        ItemGroup {
            title: screen.tr("settings.about")
            footer: screen.tr("settings.aboutFooter")
            ItemRow { title: screen.tr("settings.whatsNew"); subtitle: screen.tr("settings.whatsNewSubtitle"); icon: "ionicons/sparkles-outline"; pressable: true; onPressed: screen.open("/changelog") }
            ItemRow { title: screen.tr("settings.website"); detail: "tandry.app"; icon: "ionicons/globe-outline"; pressable: true; onPressed: Links.open("https://tandry.app") }
            ItemRow { title: screen.tr("settings.reportIssue"); icon: "ionicons/bug-outline"; pressable: true; onPressed: Links.open("https://tandry.app/support") }
            ItemRow { title: screen.tr("settings.privacyPolicy"); icon: "ionicons/shield-checkmark-outline"; pressable: true; onPressed: Links.open("https://tandry.app/privacy") }
            ItemRow { title: screen.tr("settings.termsOfService"); icon: "ionicons/document-text-outline"; pressable: true; onPressed: Links.open("https://tandry.app/terms") }
            ItemRow {
                objectName: "versionRow"
                title: screen.tr("common.version")
                detail: screen.version
                icon: "ionicons/information-circle-outline"
                pressable: true
                showChevron: false
                onPressed: taps.click()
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
