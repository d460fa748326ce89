import QtQuick
import Tandry.Ui

// Mounted once over the client's content. Every open dialog has its own layer, so one covered by another
// keeps its state (a prompt its typed text); only the top layer shows and takes input. Escape dismisses
// the top dialog, or lets the command palette close itself.
Item {
    id: host

    readonly property var current: Modal.top
    readonly property string topType: current.type || ""
    // The top dialog's layer.
    property Item topLayer: null

    anchors.fill: parent
    visible: topType !== ""
    z: 1000

    Component.onCompleted: Modal.mounted = true
    Component.onDestruction: Modal.mounted = false
    // What had the keyboard before the first dialog opened gets it back once the last one has closed, so that
    // closing a dialog never leaves the keys with nothing (the composer goes on taking the typing). Not when
    // something else has taken the keyboard meanwhile, nor when that item is gone or hidden.
    property Item focusBefore: null
    property bool wasOpen: false
    // Followed all along: a dialog that takes the keyboard as it is made (the palette's field) has it before
    // the host hears of the dialog.
    property Item focusOutside: null
    readonly property Item windowFocus: Window.activeFocusItem
    onWindowFocusChanged: if (!windowFocus || !host.holds(windowFocus)) focusOutside = windowFocus

    // A prompt and the command palette take the keyboard themselves (their fields hear Escape); other
    // dialogs leave it here, where Escape is heard.
    onCurrentChanged: {
        const open = (current.type || "") !== ""
        if (open && !wasOpen)
            focusBefore = focusOutside
        else if (!open && wasOpen)
            Qt.callLater(host.giveFocusBack)
        wasOpen = open
        if (open && current.type !== "prompt" && current.presentation !== "command-palette")
            focusCatcher.forceActiveFocus()
    }

    function holds(item) {
        for (let it = item; it; it = it.parent)
            if (it === host)
                return true
        return false
    }

    function giveFocusBack() {
        const item = focusBefore
        focusBefore = null
        if (wasOpen || !item || !item.visible || !item.enabled)
            return
        const now = Window.activeFocusItem
        if (!now || host.holds(now) || host.isWithin(now))
            item.forceActiveFocus()
    }

    // Whether `item` is the host or one of the items it lies in (where the keys land when a dialog that had them
    // goes: the window's content, a scope above the host).
    function isWithin(item) {
        for (let it = host; it; it = it.parent)
            if (it === item)
                return true
        return false
    }

    Item {
        id: focusCatcher
        focus: true
        Keys.onEscapePressed: host.closeTop()
    }

    // Closes the top dialog as Escape does: a layer that closes itself (the palette fades out) is asked to.
    function closeTop() {
        if (Modal.escapeClosesLayer() && host.topLayer && host.topLayer.item)
            host.topLayer.item.close()
        else
            Modal.dismiss()
    }

    Repeater {
        model: Modal.stack
        delegate: Loader {
            id: entry
            required property var config
            required property bool isTop
            anchors.fill: parent
            visible: isTop
            enabled: isTop
            sourceComponent: config.presentation === "command-palette" ? paletteLayer : layer
            onIsTopChanged: if (isTop) host.topLayer = entry
            // Escape from inside the dialog's own content (a custom dialog's field or button) closes it; only
            // the top layer is enabled, so only the top dialog hears it.
            Keys.onEscapePressed: if (isTop) host.closeTop()
            Component.onCompleted: if (isTop) host.topLayer = entry
            Component.onDestruction: if (host.topLayer === entry) host.topLayer = null

            Component {
                id: paletteLayer
                CommandPaletteModal {
                    objectName: "paletteLayer"
                    dialogId: entry.config.id || ""
                    component: entry.config.component || ""
                    props: entry.config.props || ({})
                }
            }

            Component {
                id: layer
                BaseModal {
                    objectName: "modalLayer"
                    onBackdropPressed: Modal.pressBackdrop()
                    Loader {
                        sourceComponent: entry.config.type === "prompt" ? promptCard
                                       : entry.config.type === "custom" ? customContent : alertCard
                    }
                }
            }
            Component { id: alertCard; AlertDialog { config: entry.config } }
            Component { id: promptCard; PromptDialog { config: entry.config; onTop: entry.isTop } }
            Component {
                id: customContent
                Loader {
                    id: custom
                    source: entry.config.component || ""
                    onLoaded: {
                        const props = entry.config.props || {}
                        for (const key in props)
                            if (key in item)
                                item[key] = props[key]
                    }
                    // The content closes itself with a `closed()` signal: its own dialog goes, whichever is on top.
                    Connections {
                        target: custom.item
                        ignoreUnknownSignals: true
                        function onClosed() { Modal.hide(entry.config.id) }
                    }
                }
            }
        }
    }
}
