import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Text
import Tandry.Settings

// The read-out voice (/settings/voice/select): the service's voices by category, searchable, the stored one
// checked; choosing one stores its id and goes back. A list that fails to load can be loaded again.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property var storage: client && client.storage ? client.storage : null
    readonly property var voices: client && client.voice ? client.voice.voices : null
    readonly property var localSettings: storage ? storage.localSettings : ({})
    readonly property string storedVoiceId: typeof localSettings.ttsVoiceId === "string" ? localSettings.ttsVoiceId : ""
    readonly property bool loading: voices ? voices.loading : false
    readonly property string failure: voices ? voices.error : ""
    // Read again whenever the list is loaded anew (its count or state changes).
    readonly property var allVoices: { void (voices ? voices.count : 0); void loading; return voices ? voices.rows() : [] }
    readonly property var groups: choices.voiceChoiceGroups(allVoices, search.text, storedVoiceId)
    readonly property alias list: list
    property alias searchText: search.text
    readonly property string title: tr("settingsVoice.voiceSelection.title", "Select Voice")

    color: Theme.colors.groupped.background

    function tr(key, fallback, params) {
        const text = params === undefined ? Translations.t(key) : Translations.t(key, params)
        return text && text !== key ? text : (fallback === undefined ? key : fallback)
    }
    function choose(voiceId) {
        if (storage)
            storage.setLocalSetting("ttsVoiceId", voiceId)
        if (client && client.navigator)
            client.navigator.back()
    }
    function reload() { if (voices) voices.load() }
    Component.onCompleted: if (voices && voices.count === 0 && !voices.loading) voices.load()

    SettingsChoices { id: choices }

    Column {
        objectName: "voiceSelectLoading"
        anchors.centerIn: parent
        spacing: 12
        visible: screen.loading
        Spinner { anchors.horizontalCenter: parent.horizontalCenter; width: 32; height: 32; running: screen.loading }
        UiText { anchors.horizontalCenter: parent.horizontalCenter; text: screen.tr("settingsVoice.voiceSelection.loading", "Loading voices..."); color: Theme.colors.textSecondary }
    }

    Column {
        objectName: "voiceSelectError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        visible: !screen.loading && screen.failure !== ""
        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "ionicons/alert-circle-outline"; size: 64; color: Theme.colors.textSecondary }
        UiText { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: screen.tr("common.error", "Error"); size: 18; weight: Font.DemiBold }
        UiText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.colors.textSecondary
            text: screen.failure !== "" ? screen.failure : screen.tr("settingsVoice.voiceSelection.loadError", "Failed to load voices")
        }
        IconButton {
            objectName: "voiceSelectRefresh"
            anchors.horizontalCenter: parent.horizontalCenter
            icon: "ionicons/refresh-outline"
            iconSize: 24
            name: screen.tr("common.retry", "Retry")
            onClicked: screen.reload()
        }
    }

    ItemList {
        id: list
        anchors.fill: parent
        visible: !screen.loading && screen.failure === ""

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
                    objectName: "voiceSelectSearch"
                    anchors { left: searchIcon.right; right: clear.left; top: parent.top; bottom: parent.bottom; leftMargin: 6 }
                    focus: true
                    placeholderText: screen.tr("settingsVoice.voiceSelection.searchPlaceholder", "Search voices...")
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
                    objectName: "voiceSelectClear"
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

        UiText {
            objectName: "voiceSelectNoResults"
            visible: screen.groups.length === 0
            width: parent.width
            topPadding: 24
            horizontalAlignment: Text.AlignHCenter
            color: Theme.colors.textSecondary
            text: screen.tr("settingsVoice.voiceSelection.noResults", "No voices found")
        }

        Repeater {
            model: screen.groups
            ItemGroup {
                required property var modelData
                objectName: "voiceGroup:" + modelData.category
                title: screen.tr("settingsVoice.voiceSelection.category." + modelData.category, modelData.category)
                footer: modelData.category === "premade" ? screen.tr("settingsVoice.voiceSelection.categoryDescription", "") : ""
                Repeater {
                    model: modelData.voices
                    ItemRow {
                        required property var modelData
                        objectName: "voice:" + modelData.voiceId
                        title: modelData.name
                        subtitle: modelData.subtitle
                        pressable: true
                        showChevron: false
                        Accessible.checkable: true
                        Accessible.checked: modelData.checked
                        rightElement: modelData.checked ? checkMark : null
                        onPressed: screen.choose(modelData.voiceId)
                    }
                }
            }
        }
    }

    Component {
        id: checkMark
        Icon { name: "ionicons/checkmark"; size: 22; color: Theme.colors.text }
    }
}
