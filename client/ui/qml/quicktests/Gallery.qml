import QtQuick
import Tandry.Ui

// Every shared component on one page, for the screenshot run. `only` shows a single section.
Rectangle {
    id: gallery

    property string themeId: "light"
    property string only: ""
    readonly property var sections: ["header", "list", "buttons", "inputs", "indicators", "avatars", "qr", "orbs", "dialogs", "type"]

    width: 1000
    height: 1240
    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    function shown(name) { return only === "" || only === name }

    Header {
        id: header
        visible: gallery.shown("header")
        width: parent.width
        title: "Sessions"
        subtitle: "3 machines online"
        headerLeft: Component { BackButton {} }
        headerRight: Component { RoundButton { title: "New"; size: "small" } }
    }

    Flow {
        anchors { top: header.visible ? header.bottom : parent.top; left: parent.left; right: parent.right; margins: 16 }
        spacing: 16

        ItemGroup {
            visible: gallery.shown("list")
            width: 420
            title: "Account"
            footer: "Your name is shown to friends."
            ItemRow { title: "Name"; detail: "Ada Lovelace"; icon: "octicons/person-24"; pressable: true }
            ItemRow { title: "Notifications"; subtitle: "Replies and permission requests"; rightElement: Component { Switch { checked: true } } }
            ItemRow { title: "Machines"; subtitle: "studio.local\nlaptop"; pressable: true; loading: true }
            ItemRow { title: "Sign out"; destructive: true; pressable: true; showDivider: true }
        }

        Column {
            visible: gallery.shown("buttons")
            spacing: 12
            width: 240
            RoundButton { title: "Continue" }
            RoundButton { title: "Normal"; size: "normal" }
            RoundButton { title: "Small"; size: "small" }
            RoundButton { title: "Inverted"; display: "inverted" }
            RoundButton { title: "Busy"; loading: true }
            RoundButton { title: "Disabled"; disabled: true }
        }

        Column {
            visible: gallery.shown("inputs")
            spacing: 12
            width: 260
            Rectangle {
                width: parent.width
                height: input.height + 16
                radius: 12
                color: Theme.colors.input.background
                MultiTextInput { id: input; x: 12; y: 8; width: parent.width - 24; value: "Fix the failing test in\nclient/ui and push"; maxHeight: 76 }
            }
            Rectangle {
                width: parent.width
                height: empty.height + 16
                radius: 12
                color: Theme.colors.input.background
                MultiTextInput { id: empty; x: 12; y: 8; width: parent.width - 24; placeholder: "Type a message…" }
            }
            Row { spacing: 16; Switch { checked: true } Switch { checked: false } }
        }

        Row {
            visible: gallery.shown("indicators")
            spacing: 12
            StatusDot { color: "#34C759"; size: 10 }
            StatusDot { color: "#FF9500"; size: 10 }
            StatusDot { color: "#007AFF"; size: 10 }
            StatusDot { color: "#999"; size: 10 }
            ShimmerView { width: 180; height: 36; Rectangle { width: 180; height: 14; radius: 4 } Rectangle { y: 20; width: 120; height: 14; radius: 4 } }
            Item { width: 80; height: 80; FAB {} }
        }

        Row {
            visible: gallery.shown("avatars")
            spacing: 10
            Repeater {
                model: ["claude", "codex", "ccr", "gemini", "qwen", "pi", "unknown"]
                Avatar { flavor: modelData; size: 48 }
            }
            Avatar { imageUrl: "image://thumbhash/1QcSHQRnh493V4dIh4eXh1h4kJUI"; size: 48 }
            Avatar { size: 48 }
            AvatarIcon { size: 48; square: true }
        }

        Row {
            visible: gallery.shown("qr")
            spacing: 16
            QRCode { qrData: "tandry://terminal?key=abc"; size: 160 }
            QRCode { qrData: "hello"; size: 200 }
        }

        Grid {
            visible: gallery.shown("orbs")
            columns: 6
            spacing: 12
            Repeater {
                model: ["working", "searching", "solving", "listening", "composing", "shaping"]
                ThinkingOrb { orbState: modelData; size: 64; clockSeconds: 1.3 }
            }
            Repeater {
                model: ["working", "searching", "solving", "listening", "composing", "shaping"]
                ThinkingOrb { orbState: modelData; size: 20; clockSeconds: 1.3 }
            }
        }

        Row {
            visible: gallery.shown("dialogs")
            spacing: 16
            AlertDialog { config: ({ title: "Delete session?", message: "This cannot be undone.", buttons: [{ text: "Cancel", style: "cancel" }, { text: "Delete", style: "destructive" }] }) }
            AlertDialog { config: ({ title: "Open in", stacked: true, buttons: [{ text: "Terminal", style: "default", icon: "ionicons/add" }, { text: "Editor", style: "default" }, { text: "Cancel", style: "cancel" }] }) }
            PromptDialog { config: ({ title: "Rename", message: "A name for this session", placeholder: "Name", defaultValue: "Refactor", cancelText: "Cancel", confirmText: "OK" }) }
        }

        Column {
            visible: gallery.shown("type")
            spacing: 4
            UiText { text: "IBM Plex Sans regular"; size: 16 }
            UiText { text: "IBM Plex Sans semi-bold"; face: Typography.header; size: 16 }
            UiText { text: "IBM Plex Sans italic"; face: Typography.defaultFace("italic"); size: 16 }
            UiText { text: "IBM Plex Mono: const x = 42;"; face: Typography.mono; size: 14 }
            UiText { text: "Tandry"; face: Typography.logo; size: 28 }
            UiText { text: "Space Mono 0123"; face: Typography.spaceMono; size: 14 }
            UiText { text: "Link colour"; color: Theme.colors.textLink; size: 14 }
            SelectableText {
                width: 320
                text: "Selectable: session 4f2a-91c0, drag to select and copy"
                size: 14
            }
        }
    }
}
