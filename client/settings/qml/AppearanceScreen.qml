import QtQuick
import Tandry.Ui
import Tandry.Text
import Tandry.Settings

// Appearance (/settings/appearance): theme, palettes, the custom seed colour, accents, the interface
// language row and the display switches. Every choice is stored and applied at once.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property var storage: client && client.storage ? client.storage : null
    readonly property var settings: storage ? storage.settings : ({})
    readonly property var localSettings: storage ? storage.localSettings : ({})
    readonly property string themePreference: localSettings.themePreference || "adaptive"
    readonly property string accent: localSettings.accentColor || "default"
    readonly property string seed: localSettings.customSeedColor || "#8839ef"
    readonly property bool customTheme: themePreference === "custom-light" || themePreference === "custom-dark"
    readonly property alias list: list
    signal openRequested(string route)

    color: Theme.colors.groupped.background

    function tr(key, fallback, params) {
        const text = params === undefined ? Translations.t(key) : Translations.t(key, params)
        return text && text !== key ? text : (fallback === undefined ? key : fallback)
    }

    function chooseTheme(id) {
        if (storage)
            storage.setLocalSetting("themePreference", id)
        Theme.applyThemeChoice(id, accent)
    }
    function chooseAccent(name) {
        if (storage)
            storage.setLocalSetting("accentColor", name)
        Theme.applyThemeChoice(themePreference, name)
    }
    function chooseSeed(hex) {
        if (storage)
            storage.setLocalSetting("customSeedColor", hex)
        Theme.applyCustomSeed(hex)
    }

    AppearanceChoices { id: choices }
    SettingsChoices { id: languages }

    component Swatch: Rectangle {
        width: 26; height: 26; radius: 13
        border.width: 1
        border.color: Theme.dark ? "#66ffffff" : "#33000000"
    }

    ItemList {
        id: list
        anchors.fill: parent

        ItemGroup {
            title: screen.tr("settingsAppearance.theme")
            footer: screen.tr("settingsAppearance.themeDescription")
            Repeater {
                model: [
                    { id: "adaptive", key: "settingsAppearance.themeOptions.adaptive", swatch: "" },
                    { id: "light", key: "settingsAppearance.themeOptions.light", swatch: "#ffffff" },
                    { id: "dark", key: "settingsAppearance.themeOptions.dark", swatch: "#1a1a1a" },
                    { id: "black", key: "settingsAppearance.themeOptions.black", swatch: "#000000" }
                ]
                ItemRow {
                    required property var modelData
                    objectName: "theme:" + modelData.id
                    title: screen.tr(modelData.key)
                    selected: false
                    pressable: true
                    showChevron: false
                    Accessible.checkable: true
                    Accessible.checked: screen.themePreference === modelData.id
                    leftElement: Component {
                        Item {
                            Icon { visible: modelData.swatch === ""; name: "ionicons/contrast-outline"; size: 26; anchors.centerIn: parent; color: Theme.colors.text }
                            Swatch { visible: modelData.swatch !== ""; color: modelData.swatch || "transparent"; anchors.centerIn: parent }
                        }
                    }
                    rightElement: screen.themePreference === modelData.id ? checkMark : null
                    onPressed: screen.chooseTheme(modelData.id)
                }
            }
        }

        Repeater {
            model: choices.paletteFamilies()
            ItemGroup {
                required property var modelData
                required property int index
                title: modelData.family
                footer: index === 0 ? screen.tr("settingsAppearance.catppuccinDescription") : ""
                Repeater {
                    model: modelData.palettes
                    ItemRow {
                        required property var modelData
                        objectName: "theme:" + modelData.id
                        title: modelData.label
                        pressable: true
                        showChevron: false
                        Accessible.checkable: true
                        Accessible.checked: screen.themePreference === modelData.id
                        leftElement: Component { Item { Swatch { color: modelData.base; anchors.centerIn: parent } } }
                        rightElement: screen.themePreference === modelData.id ? checkMark : null
                        onPressed: screen.chooseTheme(modelData.id)
                    }
                }
            }
        }

        ItemGroup {
            title: screen.tr("settingsAppearance.custom")
            footer: screen.tr("settingsAppearance.customDescription")
            Item {
                width: parent.width
                height: picker.implicitHeight + 32
                ColorPicker {
                    id: picker
                    objectName: "colorPicker"
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                    value: screen.seed
                    onPicked: (hex) => screen.chooseSeed(hex)
                }
            }
            Repeater {
                model: [ { id: "custom-dark", key: "settingsAppearance.themeOptions.dark" }, { id: "custom-light", key: "settingsAppearance.themeOptions.light" } ]
                ItemRow {
                    required property var modelData
                    objectName: "theme:" + modelData.id
                    title: screen.tr(modelData.key)
                    pressable: true
                    showChevron: false
                    Accessible.checkable: true
                    Accessible.checked: screen.themePreference === modelData.id
                    leftElement: Component { Item { Swatch { color: screen.seed; anchors.centerIn: parent } } }
                    rightElement: screen.themePreference === modelData.id ? checkMark : null
                    onPressed: screen.chooseTheme(modelData.id)
                }
            }
        }

        ItemGroup {
            objectName: "accentGroup"
            visible: !screen.customTheme
            title: screen.tr("settingsAppearance.accentColor")
            footer: screen.tr("settingsAppearance.accentColorDescription")
            Item {
                width: parent.width
                height: accentFlow.implicitHeight + 32
                Flow {
                    id: accentFlow
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                    spacing: 12
                    Repeater {
                        model: choices.accents(Theme.id)
                        Rectangle {
                            required property var modelData
                            readonly property bool chosen: screen.accent === modelData.name
                            objectName: "accent:" + modelData.name
                            width: 34; height: 34; radius: 17
                            color: modelData.hex
                            border.width: chosen ? 3 : 0
                            border.color: Theme.colors.text
                            activeFocusOnTab: true
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData.name
                            Accessible.checked: chosen
                            Keys.onReturnPressed: screen.chooseAccent(modelData.name)
                            Keys.onEnterPressed: screen.chooseAccent(modelData.name)
                            Keys.onSpacePressed: screen.chooseAccent(modelData.name)
                            Icon {
                                anchors.centerIn: parent
                                visible: parent.chosen || modelData.name === "default"
                                name: parent.chosen ? "ionicons/checkmark" : "ionicons/sync-outline"
                                size: 18
                                color: "white"
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: screen.chooseAccent(modelData.name) }
                            UiToolTip { visible: parent.activeFocus || hover.hovered; text: modelData.name }
                            HoverHandler { id: hover }
                            FocusRing { radius: 20 }
                        }
                    }
                }
            }
        }

        ItemGroup {
            title: screen.tr("settingsLanguage.title")
            footer: screen.tr("settingsLanguage.description")
            ItemRow {
                objectName: "languageRow"
                title: screen.tr("settingsLanguage.currentLanguage")
                detail: {
                    const name = languages.languageName(screen.settings.preferredLanguage)
                    return name !== "" ? name : screen.tr("settingsLanguage.automatic") + " (" + languages.deviceLanguageName() + ")"
                }
                icon: "ionicons/language-outline"
                pressable: true
                onPressed: {
                    screen.openRequested("/settings/language")
                    if (screen.client && screen.client.navigator)
                        screen.client.navigator.push("/settings/language")
                }
            }
        }

        ItemGroup {
            title: screen.tr("settingsAppearance.display")
            footer: screen.tr("settingsAppearance.displayDescription")
            Repeater {
                model: [
                    { key: "compactSessionView", text: "compactSessionView" },
                    { key: "viewInline", text: "inlineToolCalls" },
                    { key: "expandTodos", text: "expandTodoLists" },
                    { key: "showLineNumbers", text: "showLineNumbersInDiffs" },
                    { key: "showLineNumbersInToolViews", text: "showLineNumbersInToolViews" },
                    { key: "wrapLinesInDiffs", text: "wrapLinesInDiffs" },
                    { key: "alwaysShowContextSize", text: "alwaysShowContextSize" }
                ]
                SwitchRow {
                    required property var modelData
                    objectName: "switch:" + modelData.key
                    title: screen.tr("settingsAppearance." + modelData.text)
                    subtitle: screen.tr("settingsAppearance." + modelData.text + "Description")
                    checked: screen.settings[modelData.key] === true
                    onToggled: (on) => { if (screen.storage) screen.storage.setSetting(modelData.key, on) }
                }
            }
        }
    }

    Component {
        id: checkMark
        Icon { name: "ionicons/checkmark"; size: 22; color: Theme.colors.text }
    }
}
