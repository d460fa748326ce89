import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Frame

// Everything the signed-in or signed-out window shows: the permanent sidebar on a wide window (signed in, not
// collapsed) beside the route stack, and the command palette above both.
Item {
    id: frame

    property var client: null
    readonly property var storage: client ? client.storage : null
    readonly property var navigator: client ? client.navigator : null
    readonly property bool signedIn: client ? client.signedIn === true : false
    // Nothing but the background while the client's start-up is undecided (a client without one is decided).
    readonly property bool decided: client ? client.decided !== false : true
    readonly property bool collapsed: storage ? storage.localSettings.sidebarCollapsed === true : false
    // The window class is decided once, from the area the frame fills (the window less its menu bar), and every
    // screen reads it from WindowClass: the frame's layout and the home screen's are the same one.
    readonly property bool tablet: WindowClass.tablet
    readonly property bool sidebarShown: WindowRules.showsSidebar(signedIn, WindowClass.width, WindowClass.height,
                                                                  collapsed)
    readonly property bool paletteEnabled: storage ? storage.localSettings.commandPaletteEnabled === true : false
    readonly property alias router: router

    objectName: "appFrame"

    Binding { target: WindowClass; property: "width"; value: frame.width; restoreMode: Binding.RestoreNone }
    Binding { target: WindowClass; property: "height"; value: frame.height; restoreMode: Binding.RestoreNone }
    Binding { target: WindowClass; property: "sidebarShown"; value: frame.sidebarShown; restoreMode: Binding.RestoreNone }

    Rectangle { anchors.fill: parent; color: Theme.colors.groupped.background }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Loader {
            id: sidebarLoader
            active: frame.sidebarShown
            visible: active
            Layout.preferredWidth: active ? WindowRules.sidebarWidth(frame.width) : 0
            Layout.fillHeight: true
            sourceComponent: Sidebar { client: frame.client }
        }
        Router {
            id: router
            objectName: "router"
            client: frame.decided ? frame.client : null
            tablet: frame.tablet
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    // The modal layer over everything: dialogs and the command palette.
    ModalHost { id: modalHost }

    readonly property bool paletteOpen: Modal.top.presentation === "command-palette"

    function openPalette() {
        Modal.show("qrc:/qt/qml/Tandry/Frame/CommandPalette.qml", { client: frame.client })
    }

    // Ctrl+K opens the palette, or closes the open one (never a second), only while it is enabled, so that the
    // key reaches text fields otherwise.
    Shortcut {
        sequence: "Ctrl+K"
        enabled: frame.paletteEnabled && frame.signedIn
        context: Qt.WindowShortcut
        onActivated: frame.paletteOpen ? modalHost.closeTop() : frame.openPalette()
    }

    // Back as in every desktop program: Alt+Left (the platform's Back key) and the mouse's back button. Escape is
    // left to the screens: in the composer it stops the agent.
    Shortcut {
        sequences: [StandardKey.Back]
        enabled: frame.signedIn
        context: Qt.WindowShortcut
        onActivated: if (frame.navigator) frame.navigator.back()
    }
    // A focused control may claim the Back key and then leave it unused (a read-only text does, which keeps it
    // from the shortcut): it comes up here, and goes back all the same.
    Keys.onPressed: (event) => {
        if (event.matches(StandardKey.Back) && frame.signedIn && frame.navigator) {
            frame.navigator.back()
            event.accepted = true
        }
    }
    // The keys the command palette names: Ctrl+N starts a session, Ctrl+, opens the settings (Command on a Mac).
    Shortcut {
        sequence: "Ctrl+N"
        enabled: frame.signedIn
        context: Qt.WindowShortcut
        onActivated: if (frame.navigator) frame.navigator.push("/new")
    }
    Shortcut {
        sequence: "Ctrl+,"
        enabled: frame.signedIn
        context: Qt.WindowShortcut
        onActivated: if (frame.navigator) frame.navigator.push("/settings")
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: if (frame.navigator) frame.navigator.back()
    }
}
