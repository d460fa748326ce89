import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Frame

// The default application menu: the application submenu, File, Edit, View and Window. Help has no entries on
// this platform, so it has no title in the bar: that would open an empty strip, and the arrow keys, which go
// through every menu in the bar, would open it too. Alt and a title's first letter open its menu, and every
// item that has keys shows them, as the platform writes them.
MenuBar {
    id: bar
    required property ApplicationWindow window
    required property string productName
    property var client: null
    // The window's frame, whose keys some items share: a new session, the settings, the command palette.
    property var frame: null
    signal aboutRequested()

    readonly property bool signedIn: frame !== null && frame.signedIn === true
    readonly property var navigator: frame ? frame.navigator : null

    function editAction(name) {
        UiRules.runEditAction(bar.window.activeFocusItem, name)
    }

    // Opens the menu at `index` as a click on its title does.
    function openMenu(index) {
        const title = bar.itemAt(index)
        if (title && title.enabled && title.menu && !title.menu.visible)
            title.triggered()
    }

    function titleOf(menu) {
        for (let i = 0; i < bar.count; ++i)
            if (bar.itemAt(i) && bar.itemAt(i).menu === menu)
                return bar.itemAt(i)
        return null
    }

    // Whether a title's click is being handled: a menu closed by it is the bar's own closing.
    property bool titleTriggering: false
    function titleTriggered() {
        titleTriggering = false
    }

    // A menu that closes by itself (Escape, a click elsewhere) while its title is marked leaves Qt's bar
    // thinking it is still open: the title stays marked and the next click on it only closes what is already
    // closed. Such a closing is finished as the bar's own would finish it; then the keyboard goes back to
    // where it was before the menus, not to the bar's title.
    function menuClosed(menu, unfinished) {
        const title = bar.titleOf(menu)
        if (unfinished && title && title.highlighted && !menu.visible) {
            title.triggered()
            title.highlighted = title.hovered
        }
        for (let i = 0; i < bar.count; ++i)
            if (bar.itemAt(i) && bar.itemAt(i).menu && bar.itemAt(i).menu.visible)
                return
        const focused = bar.window.activeFocusItem
        const item = focusBeforeMenus
        if ((!bar.isControl(focused) || bar.holds(focused)) && item && item.visible && item.enabled)
            item.forceActiveFocus()
    }

    property Item focusBeforeMenus: null
    readonly property Item windowFocus: bar.window.activeFocusItem
    onWindowFocusChanged: if (bar.isControl(windowFocus) && !bar.holds(windowFocus)) focusBeforeMenus = windowFocus
    // Whether `item` is something of the window's that has the keyboard: not the window's own root or content,
    // where the keyboard rests on its way between a closing menu and the next holder.
    function isControl(item) {
        return item !== null && item.parent !== null && item !== bar.window.contentItem
    }
    // Whether `item` lies in the bar or in one of its menus.
    function holds(item) {
        for (let it = item; it; it = it.parent) {
            if (it === bar)
                return true
            for (let i = 0; i < bar.count; ++i) {
                const menu = bar.itemAt(i) ? bar.itemAt(i).menu : null
                if (menu && menu.contentItem && (it === menu.contentItem || it === menu.contentItem.parent))
                    return true
            }
        }
        return false
    }

    delegate: MenuBarItem {
        id: title
        // Whether the menu opened by itself as the pointer came onto the title (it follows the pointer from an
        // open menu): the click that comes next is meant to open it, so it leaves it open.
        property bool openedUnderPointer: false
        // A desktop bar marks the title under the pointer, whatever the platform says of hover effects.
        hoverEnabled: true
        onHoveredChanged: {
            openedUnderPointer = false
            // Marked only while its menu is open or the pointer is on it.
            if (!hovered && !(menu && menu.visible))
                highlighted = false
        }
        onTriggered: {
            bar.titleTriggering = true
            Qt.callLater(bar.titleTriggered)
        }
        // Takes that click from the bar, which would close the menu.
        MouseArea {
            anchors.fill: parent
            z: 1
            enabled: title.openedUnderPointer && title.menu !== null && title.menu.visible
            onClicked: title.openedUnderPointer = false
        }
    }

    // An action with its keys: `keys` is a portable text or a StandardKey, and what the item shows. Only the
    // application's own keys are bound here (`shortcut`); the others belong to the frame or to text fields.
    component MenuAction: Action {
        property var keys
    }

    // A menu item that shows its action's keys on the right.
    component KeysItem: MenuItem {
        id: item
        readonly property string keysText: item.action && item.action.keys !== undefined
                                           ? UiRules.shortcutText(item.action.keys) : ""
        leftPadding: 12
        rightPadding: 12
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                implicitContentWidth + leftPadding + rightPadding)
        contentItem: RowLayout {
            spacing: 24
            opacity: item.enabled ? 1 : 0.4
            Text {
                text: item.text
                textFormat: Text.PlainText
                font: item.font
                color: item.palette.windowText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "menuItemKeys"
                visible: text !== ""
                text: item.keysText
                textFormat: Text.PlainText
                font: item.font
                color: item.palette.placeholderText
            }
        }
    }

    // A menu that makes its items the first time it opens: the bar's titles are all the first frame needs.
    // Its actions are there from the start.
    component LazyMenu: Menu {
        id: lazy
        default property list<QtObject> entries

        function fill() {
            if (lazy.count > 0)
                return
            for (let i = 0; i < lazy.entries.length; ++i) {
                const entry = lazy.entries[i]
                if (entry.separator === true)
                    lazy.addItem(separator.createObject(lazy.contentItem))
                else
                    lazy.addAction(entry)
            }
        }
        onAboutToShow: {
            const title = bar.titleOf(lazy)
            if (title && title.hovered && !bar.titleTriggering)
                title.openedUnderPointer = true
            fill()
        }
        onClosed: {
            const title = bar.titleOf(lazy)
            const unfinished = !bar.titleTriggering && title !== null && title.highlighted
            Qt.callLater(() => bar.menuClosed(lazy, unfinished))
        }
        delegate: Component { KeysItem {} }
        // The style's list, less its scroll indicator: these menus are short, and the first frame makes them
        // all.
        contentItem: ListView {
            implicitHeight: contentHeight
            implicitWidth: {
                let widest = 0
                for (let i = 0; i < lazy.count; ++i)
                    widest = Math.max(widest, lazy.itemAt(i) ? lazy.itemAt(i).implicitWidth : 0)
                return widest
            }
            model: lazy.contentModel
            interactive: Window.window ? contentHeight + lazy.topPadding + lazy.bottomPadding > Window.window.height
                                       : false
            clip: true
            currentIndex: lazy.currentIndex
        }
    }

    // Alt and a title's first letter open its menu, from wherever the keyboard is.
    Instantiator {
        model: bar.count
        delegate: Shortcut {
            required property int index
            readonly property Item title: bar.itemAt(index)
            enabled: title !== null && title.visible
            sequence: title ? "Alt+" + title.text.charAt(0) : ""
            context: Qt.WindowShortcut
            onActivated: bar.openMenu(index)
        }
    }

    // The application menu's actions, and those with keys of their own, which belong to the bar so that their
    // keys work before any menu has made its items.
    Action {
        id: about
        text: qsTr("About %1").arg(bar.productName)
        onTriggered: bar.aboutRequested()
    }
    MenuAction {
        id: settings
        text: qsTr("Settings…")
        keys: "Ctrl+,"
        enabled: bar.signedIn
        onTriggered: bar.navigator.push("/settings")
    }
    Action {
        id: signOut
        text: qsTr("Sign Out")
        enabled: bar.client !== null && bar.client.signedIn === true && bar.client.signingOut !== true
        // As from the palette: signing out deletes the secret key's copy here and what was not sent.
        onTriggered: SignOut.ask(bar.client)
    }
    MenuAction {
        id: quit
        text: qsTr("Quit %1").arg(bar.productName)
        keys: "Ctrl+Q"
        shortcut: keys
        onTriggered: Qt.quit()
    }
    MenuAction {
        id: newSession
        text: qsTr("New Session")
        keys: "Ctrl+N"
        enabled: bar.signedIn
        onTriggered: bar.navigator.push("/new")
    }
    MenuAction {
        id: closeWindow
        text: qsTr("Close Window")
        keys: StandardKey.Close
        shortcut: StandardKey.Close
        onTriggered: bar.window.close()
    }
    MenuAction {
        id: palette
        text: qsTr("Command Palette")
        keys: "Ctrl+K"
        enabled: bar.frame !== null && bar.frame.paletteEnabled === true && bar.signedIn
        onTriggered: if (!bar.frame.paletteOpen) bar.frame.openPalette()
    }

    Action {
        id: fullScreen
        text: bar.window.visibility === Window.FullScreen ? qsTr("Exit Full Screen") : qsTr("Enter Full Screen")
        onTriggered: bar.window.visibility === Window.FullScreen ? bar.window.showNormal() : bar.window.showFullScreen()
    }
    Action {
        id: minimize
        text: qsTr("Minimize")
        onTriggered: bar.window.showMinimized()
    }
    Action {
        id: maximize
        text: qsTr("Maximize")
        onTriggered: bar.window.showMaximized()
    }

    component Separator: QtObject {
        readonly property bool separator: true
    }
    Separator {
        id: separatorMark
    }
    Component {
        id: separator
        MenuSeparator {}
    }

    LazyMenu {
        title: bar.productName
        entries: [about, separatorMark, settings, separatorMark, signOut, separatorMark, quit]
    }
    LazyMenu {
        title: qsTr("File")
        entries: [newSession, separatorMark, closeWindow]
    }
    LazyMenu {
        title: qsTr("Edit")
        MenuAction { text: qsTr("Undo"); keys: StandardKey.Undo; onTriggered: bar.editAction("undo") }
        MenuAction { text: qsTr("Redo"); keys: StandardKey.Redo; onTriggered: bar.editAction("redo") }
        Separator {}
        MenuAction { text: qsTr("Cut"); keys: StandardKey.Cut; onTriggered: bar.editAction("cut") }
        MenuAction { text: qsTr("Copy"); keys: StandardKey.Copy; onTriggered: bar.editAction("copy") }
        MenuAction { text: qsTr("Paste"); keys: StandardKey.Paste; onTriggered: bar.editAction("paste") }
        MenuAction { text: qsTr("Select All"); keys: StandardKey.SelectAll; onTriggered: bar.editAction("selectAll") }
    }
    LazyMenu {
        title: qsTr("View")
        entries: [palette, separatorMark, fullScreen]
    }
    LazyMenu {
        title: qsTr("Window")
        entries: [minimize, maximize, separatorMark, closeWindow]
    }
}
