import QtQuick
import Tandry.Ui
import Tandry.Text
import Tandry.Settings

// Voice (/settings/voice): the assistant's language and the read-out settings (auto-play, code blocks,
// speed, voice), as the settings hold them.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property var storage: client && client.storage ? client.storage : null
    readonly property var settings: storage ? storage.settings : ({})
    readonly property var localSettings: storage ? storage.localSettings : ({})
    readonly property real speed: typeof localSettings.ttsSpeed === "number" ? localSettings.ttsSpeed : 1
    readonly property var voices: client && client.voice ? client.voice.voices : null
    readonly property string voiceId: typeof localSettings.ttsVoiceId === "string" ? localSettings.ttsVoiceId : ""
    // Read again whenever the list is loaded anew; the voice row shows the stored voice's name from it.
    readonly property var allVoices: { void (voices ? voices.count : 0); void (voices ? voices.loading : false); return voices ? voices.rows() : [] }
    readonly property alias list: list
    readonly property string title: tr("settings.voiceAssistant")

    color: Theme.colors.groupped.background

    function tr(key, fallback, params) {
        const text = params === undefined ? Translations.t(key) : Translations.t(key, params)
        return text && text !== key ? text : (fallback === undefined ? key : fallback)
    }
    function setLocal(key, value) { if (storage) storage.setLocalSetting(key, value) }
    function open(route) { if (client && client.navigator) client.navigator.push(route) }

    SettingsChoices { id: choices }
    Component.onCompleted: if (voices && voices.count === 0 && !voices.loading && voiceId !== "") voices.load()

    ItemList {
        id: list
        anchors.fill: parent

        ItemGroup {
            title: screen.tr("settingsVoice.languageTitle")
            footer: screen.tr("settingsVoice.languageDescription")
            ItemRow {
                objectName: "voiceLanguageRow"
                title: screen.tr("settingsVoice.preferredLanguage")
                subtitle: screen.tr("settingsVoice.preferredLanguageSubtitle")
                detail: choices.voiceLanguageLabel(screen.settings.voiceAssistantLanguage)
                icon: "ionicons/language-outline"
                pressable: true
                onPressed: screen.open("/settings/voice/language")
            }
        }

        ItemGroup {
            title: screen.tr("settingsVoice.ttsTitle")
            footer: screen.tr("settingsVoice.ttsDescription")
            SwitchRow {
                objectName: "switch:ttsAutoPlay"
                title: screen.tr("settingsVoice.autoPlay")
                subtitle: screen.tr("settingsVoice.autoPlaySubtitle")
                icon: "ionicons/play-circle-outline"
                checked: screen.localSettings.ttsAutoPlay === true
                onToggled: (on) => screen.setLocal("ttsAutoPlay", on)
            }
            SwitchRow {
                objectName: "switch:ttsSkipCodeBlocks"
                title: screen.tr("settingsVoice.skipCodeBlocks")
                subtitle: screen.tr("settingsVoice.skipCodeBlocksSubtitle")
                icon: "ionicons/code-slash-outline"
                checked: screen.localSettings.ttsSkipCodeBlocks === true
                onToggled: (on) => screen.setLocal("ttsSkipCodeBlocks", on)
            }
            ItemRow {
                objectName: "speedRow"
                title: screen.tr("settingsVoice.playbackSpeed")
                subtitle: choices.speedText(screen.speed)
                detail: choices.speedText(screen.speed)
                icon: "ionicons/speedometer-outline"
                pressable: true
                showChevron: false
                onPressed: screen.setLocal("ttsSpeed", choices.nextSpeed(screen.speed))
            }
            ItemRow {
                objectName: "voicePickRow"
                title: screen.tr("settingsVoice.voice")
                subtitle: choices.voiceRowSubtitle(screen.allVoices, screen.voiceId, screen.tr("settingsVoice.voiceSubtitle"))
                detail: screen.tr("settingsVoice.changeVoice")
                icon: "ionicons/volume-high-outline"
                pressable: true
                onPressed: screen.open("/settings/voice/select")
            }
        }
    }
}
