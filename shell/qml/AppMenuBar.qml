import QtQuick
import QtQuick.Controls
import Tandry.Ui
import Tandry.Frame

// The default application menu: the application submenu, File, Edit, View and Window. Help has no entries on
// this platform, so it has no title in the bar: that would open an empty strip, and the arrow keys, which go
// through every menu in the bar, would open it too.
MenuBar {
    id: bar
    required property ApplicationWindow window
    required property string productName
    property var client: null
    signal aboutRequested()

    function editAction(name) {
        UiRules.runEditAction(bar.window.activeFocusItem, name)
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
        onAboutToShow: fill()
        // The style's list, less its scroll indicator: these menus are short, and the first frame makes them
        // all.
        contentItem: ListView {
            implicitHeight: contentHeight
            model: lazy.contentModel
            interactive: Window.window ? contentHeight + lazy.topPadding + lazy.bottomPadding > Window.window.height
                                       : false
            clip: true
            currentIndex: lazy.currentIndex
        }
    }
    // The application menu's actions, and the two with shortcuts, which belong to the bar so that their keys
    // work before any menu has made its items.
    Action {
        id: about
        text: qsTr("About %1").arg(bar.productName)
        onTriggered: bar.aboutRequested()
    }
    Action {
        id: signOut
        text: qsTr("Sign Out")
        enabled: bar.client !== null && bar.client.signedIn === true && bar.client.signingOut !== true
        // As from the palette: signing out deletes the secret key's copy here and what was not sent.
        onTriggered: SignOut.ask(bar.client)
    }
    Action {
        id: quit
        text: qsTr("Quit %1").arg(bar.productName)
        shortcut: StandardKey.Quit
        onTriggered: Qt.quit()
    }
    Action {
        id: closeWindow
        text: qsTr("Close Window")
        shortcut: StandardKey.Close
        onTriggered: bar.window.close()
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
        entries: [about, separatorMark, signOut, separatorMark, quit]
    }
    LazyMenu {
        title: qsTr("File")
        entries: [closeWindow]
    }
    LazyMenu {
        title: qsTr("Edit")
        Action { text: qsTr("Undo"); onTriggered: bar.editAction("undo") }
        Action { text: qsTr("Redo"); onTriggered: bar.editAction("redo") }
        Separator {}
        Action { text: qsTr("Cut"); onTriggered: bar.editAction("cut") }
        Action { text: qsTr("Copy"); onTriggered: bar.editAction("copy") }
        Action { text: qsTr("Paste"); onTriggered: bar.editAction("paste") }
        Action { text: qsTr("Select All"); onTriggered: bar.editAction("selectAll") }
    }
    LazyMenu {
        title: qsTr("View")
        Action {
            text: bar.window.visibility === Window.FullScreen ? qsTr("Exit Full Screen") : qsTr("Enter Full Screen")
            onTriggered: bar.window.visibility === Window.FullScreen ? bar.window.showNormal() : bar.window.showFullScreen()
        }
    }
    LazyMenu {
        title: qsTr("Window")
        Action { text: qsTr("Minimize"); onTriggered: bar.window.showMinimized() }
        Action { text: qsTr("Maximize"); onTriggered: bar.window.showMaximized() }
        Separator {}
        Action { text: qsTr("Close Window"); onTriggered: bar.window.close() }
    }
}
