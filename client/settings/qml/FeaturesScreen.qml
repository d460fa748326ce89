import QtQuick
import Tandry.Ui
import Tandry.Text
import Tandry.Settings

// Features (/settings/features): the experiments group and the command palette.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property var storage: client && client.storage ? client.storage : null
    readonly property var settings: storage ? storage.settings : ({})
    readonly property var localSettings: storage ? storage.localSettings : ({})
    readonly property alias list: list

    color: Theme.colors.groupped.background

    function tr(key, fallback, params) {
        const text = params === undefined ? Translations.t(key) : Translations.t(key, params)
        return text && text !== key ? text : (fallback === undefined ? key : fallback)
    }
    SettingsChoices { id: choices }

    function setSynced(key, on) { if (storage) storage.setSetting(key, on) }
    function setLocal(key, on) { if (storage) storage.setLocalSetting(key, on) }

    ItemList {
        id: list
        anchors.fill: parent

        ItemGroup {
            title: screen.tr("settingsFeatures.experiments")
            footer: screen.tr("settingsFeatures.experimentsDescription")
            SwitchRow {
                objectName: "switch:experiments"
                title: screen.tr("settingsFeatures.experimentalFeatures")
                subtitle: screen.settings.experiments === true ? screen.tr("settingsFeatures.experimentalFeaturesEnabled") : screen.tr("settingsFeatures.experimentalFeaturesDisabled")
                icon: "ionicons/flask-outline"
                checked: screen.settings.experiments === true
                onToggled: (on) => screen.setSynced("experiments", on)
            }
            SwitchRow {
                objectName: "switch:markdownCopyV2"
                title: screen.tr("settingsFeatures.markdownCopyV2")
                subtitle: screen.tr("settingsFeatures.markdownCopyV2Subtitle")
                icon: "ionicons/copy-outline"
                checked: screen.localSettings.markdownCopyV2 === true
                onToggled: (on) => screen.setLocal("markdownCopyV2", on)
            }
            SwitchRow {
                objectName: "switch:hideInactiveSessions"
                title: screen.tr("settingsFeatures.hideInactiveSessions")
                subtitle: screen.tr("settingsFeatures.hideInactiveSessionsSubtitle")
                icon: "ionicons/eye-off-outline"
                checked: screen.settings.hideInactiveSessions === true
                onToggled: (on) => screen.setSynced("hideInactiveSessions", on)
            }
            SwitchRow {
                objectName: "switch:roomsEnabled"
                title: "Rooms (messaging)"
                subtitle: screen.settings.roomsEnabled === true ? "Rooms tab enabled — agents & chat in the sidebar" : "Rooms tab hidden"
                icon: "ionicons/people-outline"
                checked: screen.settings.roomsEnabled === true
                onToggled: (on) => screen.setSynced("roomsEnabled", on)
            }
        }

        ItemGroup {
            title: screen.tr("settingsFeatures.webFeatures")
            footer: screen.tr("settingsFeatures.webFeaturesDescription")
            SwitchRow {
                objectName: "switch:commandPaletteEnabled"
                title: screen.tr("settingsFeatures.commandPalette")
                subtitle: screen.localSettings.commandPaletteEnabled === true ? choices.platformKeys(screen.tr("settingsFeatures.commandPaletteEnabled")) : screen.tr("settingsFeatures.commandPaletteDisabled")
                icon: "ionicons/terminal-outline"
                checked: screen.localSettings.commandPaletteEnabled === true
                onToggled: (on) => screen.setLocal("commandPaletteEnabled", on)
            }
        }
    }
}
