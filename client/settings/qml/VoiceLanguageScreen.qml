import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Text
import Tandry.Settings

// The voice assistant's language (/settings/voice/language): a search over the languages, the stored one
// checked; choosing one stores its code and goes back.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property var storage: client && client.storage ? client.storage : null
    readonly property var stored: storage ? storage.settings.voiceAssistantLanguage : null
    // The check apart from the rows: a settings update (an echo, another device) must not rebuild the list
    // under the keyboard.
    readonly property string checkedCode: {
        const all = choices.voiceLanguageRows("", stored, "")
        for (let i = 0; i < all.length; ++i)
            if (all[i].checked)
                return all[i].code
        return ""
    }
    readonly property var rows: choices.voiceLanguageRows(search.text, null,
                                                          tr("settingsVoice.language.autoDetect", "Auto-detect"))
    readonly property alias list: list
    property alias searchText: search.text
    readonly property string title: tr("settingsVoice.language.title", "Language")

    color: Theme.colors.groupped.background

    function tr(key, fallback, params) {
        const text = params === undefined ? Translations.t(key) : Translations.t(key, params)
        return text && text !== key ? text : (fallback === undefined ? key : fallback)
    }
    function choose(code) {
        if (storage)
            storage.setSetting("voiceAssistantLanguage", code === "" ? null : code)
        if (client && client.navigator)
            client.navigator.back()
    }

    SettingsChoices { id: choices }

    ItemList {
        id: list
        anchors.fill: parent

        Item {
            width: parent.width
            height: 60
            Rectangle {
                width: Math.min(parent.width, Typography.maxWidth) - 32
                anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; bottom: parent.bottom; topMargin: 12; bottomMargin: 4 }
                radius: 10
                color: Theme.colors.input.background
                border.width: 1
                border.color: search.activeFocus ? Theme.colors.textLink : Theme.colors.divider
                Icon {
                    id: searchIcon
                    anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                    name: "ionicons/search-outline"
                    size: 18
                    color: Theme.colors.textSecondary
                }
                QQC.TextField {
                    id: search
                    objectName: "voiceLanguageSearch"
                    anchors { left: searchIcon.right; right: clear.left; top: parent.top; bottom: parent.bottom; leftMargin: 6 }
                    focus: true
                    placeholderText: screen.tr("settingsVoice.language.searchPlaceholder", "Search languages...")
                    placeholderTextColor: Theme.colors.input.placeholder
                    color: Theme.colors.input.text
                    background: null
                    selectByMouse: true
                    inputMethodHints: Qt.ImhNoPredictiveText
                    Accessible.name: placeholderText
                    FocusRing { anchors.leftMargin: -34; anchors.rightMargin: clear.visible ? -39 : -3; radius: 12 }
                }
                IconButton {
                    id: clear
                    objectName: "voiceLanguageClear"
                    anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                    width: visible ? 32 : 0
                    height: 32
                    visible: search.text !== ""
                    icon: "ionicons/close-circle"
                    iconSize: 18
                    color: Theme.colors.textSecondary
                    name: screen.tr("common.clear", "Clear")
                    onClicked: { search.clear(); search.forceActiveFocus() }
                }
            }
        }

        ItemGroup {
            objectName: "voiceLanguageGroup"
            title: screen.tr("settingsVoice.language.title", "Language")
            footer: screen.tr("settingsVoice.language.footer", screen.rows.length + " languages", { count: screen.rows.length })
            Repeater {
                model: screen.rows
                ItemRow {
                    required property var modelData
                    objectName: "voiceLanguage:" + modelData.code
                    title: modelData.name
                    subtitle: modelData.subtitle
                    pressable: true
                    showChevron: false
                    readonly property bool checked: modelData.code === screen.checkedCode
                    Accessible.checkable: true
                    Accessible.checked: checked
                    rightElement: checked ? checkMark : null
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
