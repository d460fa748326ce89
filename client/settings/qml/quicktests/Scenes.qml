import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Settings

// The pictures the screenshot program takes: one settings screen at a time under a header like the frame's.
Rectangle {
    id: root

    property string scene: "home"
    property string themeId: "light"
    property var client: null
    readonly property bool ready: loader.item !== null && sceneReady(loader.item)

    function sceneReady(item) {
        if (scrollTarget !== "" && !scrolled)
            return false
        if (scene === "usage")
            return !item.model.loading && item.model.hasRows
        if (scene.startsWith("account"))
            return item.model.anonId !== ""
        return true
    }

    // Scenes that show a part further down: scrolled once the screen is laid out.
    readonly property string scrollTarget: scene === "account-revealed" ? "secretKeyRow" : scene === "appearance-custom" ? "colorPicker" : ""
    property bool scrolled: false
    onSceneChanged: scrolled = false
    function findNamed(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    Timer {
        running: root.scrollTarget !== "" && !root.scrolled
        interval: 100
        repeat: true
        onTriggered: {
            const screen = loader.item
            const target = screen ? root.findNamed(screen, root.scrollTarget) : null
            if (!target || screen.list.contentHeight <= screen.list.height)
                return
            const y = screen.list.contentItem.mapFromItem(target, 0, 0).y - 48
            screen.list.contentY = Math.max(0, Math.min(y, screen.list.contentHeight - screen.list.height))
            root.scrolled = true
        }
    }

    readonly property var titles: ({
        home: "Settings", account: "Account", "account-revealed": "Account", appearance: "Appearance",
        "appearance-custom": "Appearance", features: "Features", language: "Language", voice: "Voice Assistant",
        "voice-language": "Language", "voice-select": "Select Voice", usage: "Usage"
    })

    width: 1000
    height: 720
    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            Layout.fillWidth: true
            headerShadowVisible: false
            title: root.titles[root.scene] || ""
            headerLeft: Component {
                RowLayout {
                    spacing: 4
                    Icon { name: "ionicons/chevron-forward"; rotation: 180; color: Theme.colors.header.tint; size: 20; Layout.preferredWidth: 20; Layout.preferredHeight: 20 }
                    UiText { text: root.scene === "home" ? "Home" : "Back"; color: Theme.colors.header.tint; size: 15 }
                }
            }
        }
        Loader {
            id: loader
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.scene === "home" ? homeScene
                           : root.scene === "account" ? accountScene
                           : root.scene === "account-revealed" ? revealedScene
                           : root.scene === "appearance" ? appearanceScene
                           : root.scene === "appearance-custom" ? customScene
                           : root.scene === "features" ? featuresScene
                           : root.scene === "language" ? languageScene
                           : root.scene === "voice" ? voiceScene
                           : root.scene === "voice-language" ? voiceLanguageScene
                           : root.scene === "voice-select" ? voiceSelectScene
                           : usageScene
        }
    }

    Component { id: homeScene; SettingsScreen { client: root.client } }
    Component { id: accountScene; AccountScreen { client: root.client } }
    Component {
        id: revealedScene
        AccountScreen {
            client: root.client
            Component.onCompleted: { model.secretRevealed = true; model.tokenRevealed = true }
        }
    }
    Component { id: appearanceScene; AppearanceScreen { client: root.client } }
    Component {
        id: customScene
        AppearanceScreen { client: root.client }
    }
    Component { id: featuresScene; FeaturesScreen { client: root.client } }
    Component { id: languageScene; LanguageScreen { client: root.client } }
    Component {
        id: voiceScene
        VoiceScreen {
            client: ({ storage: root.client.storage, navigator: root.client.navigator, voice: { voices: sceneVoices } })
            Component.onCompleted: root.client.storage.setLocalSetting("ttsVoiceId", "v-rose")
        }
    }
    // Filtered: the offscreen fonts cannot shape some scripts of the full list.
    Component { id: voiceLanguageScene; VoiceLanguageScreen { client: root.client; searchText: "en" } }
    // A few of the service's voices, as its list model gives them.
    QtObject {
        id: sceneVoices
        property bool loading: false
        property string error: ""
        property int count: 4
        function rows() {
            return [{ voiceId: "v-adam", name: "Adam", category: "premade", description: "Deep, calm narrator" },
                    { voiceId: "v-rose", name: "Rose", category: "premade", description: "Warm and bright" },
                    { voiceId: "v-mine", name: "My voice", category: "cloned", description: "" },
                    { voiceId: "v-gen", name: "Studio", category: "generated", description: "Crisp announcer" }]
        }
        function load() {}
    }
    Component {
        id: voiceSelectScene
        VoiceSelectScreen {
            client: ({ storage: root.client.storage, navigator: root.client.navigator, voice: { voices: sceneVoices } })
            Component.onCompleted: root.client.storage.setLocalSetting("ttsVoiceId", "v-rose")
        }
    }
    Component { id: usageScene; UsageScreen { client: root.client } }
}
