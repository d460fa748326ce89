import QtQuick
import Tandry.Ui
import Tandry.Text
import Tandry.Settings

// The interface language (/settings/language): Automatic and the supported languages. Choosing another
// asks first, stores it, and rebuilds the program's root so that every screen speaks it.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property var storage: client && client.storage ? client.storage : null
    readonly property var stored: storage ? storage.settings.preferredLanguage : null
    readonly property alias list: list
    readonly property string title: tr("settingsLanguage.title")
    signal reloadRequested()

    color: Theme.colors.groupped.background

    function tr(key, fallback, params) {
        const text = params === undefined ? Translations.t(key) : Translations.t(key, params)
        return text && text !== key ? text : (fallback === undefined ? key : fallback)
    }

    function choose(code) {
        if (!choices.languageChanges(stored, code))
            return
        Modal.confirm(tr("settingsLanguage.needsRestart"), tr("settingsLanguage.needsRestartMessage"),
                      { confirmText: tr("common.continue"), cancelText: tr("common.cancel") },
                      function (ok) {
                          if (!ok)
                              return
                          if (screen.storage)
                              screen.storage.setSetting("preferredLanguage", code === "" ? null : code)
                          reloadTimer.start()
                      })
    }

    Timer {
        id: reloadTimer
        interval: 100
        onTriggered: {
            screen.reloadRequested()
            if (screen.client && typeof screen.client.reload === "function")
                screen.client.reload()
        }
    }

    SettingsChoices { id: choices }

    ItemList {
        id: list
        anchors.fill: parent
        ItemGroup {
            title: screen.tr("settingsLanguage.currentLanguage")
            footer: screen.tr("settingsLanguage.description")
            Repeater {
                model: choices.languageRows(screen.stored)
                ItemRow {
                    required property var modelData
                    objectName: "language:" + modelData.code
                    title: modelData.code === "" ? screen.tr("settingsLanguage.automatic") : modelData.name
                    subtitle: modelData.code === "" ? screen.tr("settingsLanguage.automaticSubtitle") + " (" + choices.deviceLanguageName() + ")" : ""
                    pressable: true
                    showChevron: false
                    Accessible.checkable: true
                    Accessible.checked: modelData.checked
                    rightElement: modelData.checked ? checkMark : null
                    onPressed: screen.choose(modelData.code)
                }
            }
        }
    }

    Component {
        id: checkMark
        Icon { name: "ionicons/checkmark"; size: 22; color: Theme.colors.text }
    }
}
