import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui

// Mounted once over the client's content. Every open dialog has its own layer, so one covered by another
// keeps its state (a prompt its typed text); only the top layer shows and takes input. Each layer is a modal
// popup: while it shows, it has the keyboard, Tab goes round its own controls only, and the window's shortcuts
// wait for it to close. Escape dismisses the top dialog, or lets the command palette close itself.
Item {
    id: host

    readonly property var current: Modal.top
    readonly property string topType: current.type || ""
    // The top dialog's layer: what its content lies in (`item` is the content).
    property Item topLayer: null

    anchors.fill: parent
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

    onCurrentChanged: {
        const open = (current.type || "") !== ""
        if (open && !wasOpen)
            focusBefore = focusOutside
        else if (!open && wasOpen)
            Qt.callLater(host.giveFocusBack)
        wasOpen = open
    }

    // Whether `item` lies in one of the host's dialogs (their popups lie over the window, not in the host).
    function holds(item) {
        for (let it = item; it; it = it.parent)
            if (it === host || it.dialogHost === host)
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

    // Closes the top dialog as Escape does: a layer that closes itself (the palette fades out) is asked to.
    function closeTop() {
        if (Modal.escapeClosesLayer() && host.topLayer && host.topLayer.item)
            host.topLayer.item.close()
        else
            Modal.dismiss()
    }

    // One modal popup per dialog, made as the dialog opens (a popup made by a Repeater would lie outside the
    // host's objects, where nothing finds its content).
    Instantiator {
        model: Modal.stack
        // A closed dialog's popup is destroyed later: hidden now, so that it no longer holds the keyboard or
        // takes the next click meant for the window.
        onObjectRemoved: (index, object) => object.visible = false
        delegate: QQC.Popup {
            id: entry
            readonly property var config: model.config
            readonly property bool isTop: model.isTop

            onIsTopChanged: if (isTop) host.topLayer = layer
            Component.onCompleted: if (isTop) host.topLayer = layer
            Component.onDestruction: if (host.topLayer === layer) host.topLayer = null

            parent: host
            width: host.width
            height: host.height
            padding: 0
            modal: true
            dim: false // each layer draws its own backdrop
            focus: true
            closePolicy: QQC.Popup.NoAutoClose
            visible: isTop
            background: null
            // A dialog whose content took no control of its own starts on its first one, once the content has
            // had its turn.
            onOpened: keyboardTimer.restart()

            contentItem: FocusScope {
                id: layer
                readonly property Item dialogHost: host
                readonly property Item item: loader.item
                focus: true
                // Escape from anywhere inside the dialog's content closes it; only the top one is open.
                Keys.onEscapePressed: host.closeTop()

                Timer { id: keyboardTimer; interval: 0; onTriggered: layer.takeKeyboard() }

                function takeKeyboard() {
                    if (!entry.isTop || layer.holdsControl(Window.activeFocusItem))
                        return
                    const next = layer.nextItemInFocusChain(true)
                    if (layer.holdsControl(next))
                        next.forceActiveFocus(Qt.TabFocusReason)
                }
                // Whether `item` is a control (one that takes the keyboard) inside this layer.
                function holdsControl(item) {
                    if (!item || !(item.activeFocusOnTab || item instanceof TextInput || item instanceof TextEdit))
                        return false
                    for (let it = item; it; it = it.parent)
                        if (it === layer)
                            return true
                    return false
                }

                // Each kind of dialog is compiled when one first opens, not with the window: none is open at start.
                Loader {
                    id: loader
                    anchors.fill: parent
                    focus: true
                    readonly property bool palette: entry.config.presentation === "command-palette"
                    onPaletteChanged: load()
                    Component.onCompleted: load()

                    function load() {
                        if (palette)
                            setSource(Qt.resolvedUrl("CommandPaletteModal.qml"), {
                                objectName: "paletteLayer",
                                dialogId: entry.config.id || "",
                                component: entry.config.component || "",
                                props: entry.config.props || ({})
                            })
                        else
                            setSource(Qt.resolvedUrl("ModalDialogLayer.qml"), { entry: entry })
                    }
                    // The palette follows its dialog's description as it changes.
                    onLoaded: if (palette) {
                        item.dialogId = Qt.binding(() => entry.config.id || "")
                        item.component = Qt.binding(() => entry.config.component || "")
                        item.props = Qt.binding(() => entry.config.props || ({}))
                    }
                }
            }
        }
    }
}
