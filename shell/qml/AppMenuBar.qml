import QtQuick
import QtQuick.Controls
import Tandry.Ui

// The default application menu: the application submenu, File, Edit, View, Window and Help.
MenuBar {
    id: bar
    required property ApplicationWindow window
    required property string productName
    property var client: null
    signal aboutRequested()

    function editAction(name) {
        UiRules.runEditAction(bar.window.activeFocusItem, name)
    }

    // A menu without items (Help, on this platform) has no title in the bar: it would open an empty strip.
    delegate: MenuBarItem {
        visible: menu !== null && menu.count > 0
        width: visible ? implicitWidth : 0
    }

    Menu {
        title: bar.productName
        Action { text: qsTr("About %1").arg(bar.productName); onTriggered: bar.aboutRequested() }
        MenuSeparator {}
        Action {
            text: qsTr("Sign Out")
            enabled: bar.client !== null && bar.client.signedIn === true && bar.client.signingOut !== true
            // As from the palette: when something typed would be lost, the user is told what and decides.
            onTriggered: {
                const target = bar.client
                const loss = typeof target.signOutWarning === "function" ? target.signOutWarning() : ""
                if (loss === "")
                    target.signOut()
                else
                    Modal.confirm(qsTr("Sign Out"), loss, { confirmText: qsTr("Sign Out"), destructive: true },
                                  (ok) => { if (ok) target.signOut() })
            }
        }
        MenuSeparator {}
        Action { text: qsTr("Quit %1").arg(bar.productName); shortcut: StandardKey.Quit; onTriggered: Qt.quit() }
    }
    Menu {
        title: qsTr("File")
        Action { text: qsTr("Close Window"); shortcut: StandardKey.Close; onTriggered: bar.window.close() }
    }
    Menu {
        title: qsTr("Edit")
        Action { text: qsTr("Undo"); onTriggered: bar.editAction("undo") }
        Action { text: qsTr("Redo"); onTriggered: bar.editAction("redo") }
        MenuSeparator {}
        Action { text: qsTr("Cut"); onTriggered: bar.editAction("cut") }
        Action { text: qsTr("Copy"); onTriggered: bar.editAction("copy") }
        Action { text: qsTr("Paste"); onTriggered: bar.editAction("paste") }
        Action { text: qsTr("Select All"); onTriggered: bar.editAction("selectAll") }
    }
    Menu {
        title: qsTr("View")
        Action {
            text: bar.window.visibility === Window.FullScreen ? qsTr("Exit Full Screen") : qsTr("Enter Full Screen")
            onTriggered: bar.window.visibility === Window.FullScreen ? bar.window.showNormal() : bar.window.showFullScreen()
        }
    }
    Menu {
        title: qsTr("Window")
        Action { text: qsTr("Minimize"); onTriggered: bar.window.showMinimized() }
        Action { text: qsTr("Maximize"); onTriggered: bar.window.showMaximized() }
        MenuSeparator {}
        Action { text: qsTr("Close Window"); onTriggered: bar.window.close() }
    }
    Menu {
        title: qsTr("Help")
    }
}
