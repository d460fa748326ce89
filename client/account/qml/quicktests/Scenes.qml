import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Account

// The pictures the screenshot program takes: one screen at a time under a header like the frame's.
Rectangle {
    id: root

    property string scene: "restore"
    property string themeId: "light"
    property var client: null
    readonly property bool ready: loader.item !== null
                                  && (scene !== "restore" || loader.item.registering === false)
                                  && (loader.item.approval === undefined
                                      || loader.item.approval.request !== LinkApproval.Checking)

    width: 800
    height: 600
    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    readonly property var titles: ({
        "restore": "Link New Device", "restore-manual": "Restore with Secret Key", "server": "Server Configuration",
        "terminal": "Connect Terminal", "terminal-full-access": "Connect Terminal", "terminal-connect": "Connect Terminal",
        "link-device": "Link New Device"
    })

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            Layout.fillWidth: true
            headerShadowVisible: false
            title: root.titles[root.scene] || ""
            headerLeft: Component {
                RowLayout {
                    spacing: 4
                    Icon { name: "ionicons/chevron-back"; color: Theme.colors.header.tint; size: 20; Layout.preferredWidth: 20; Layout.preferredHeight: 20 }
                    UiText { text: "Back"; color: Theme.colors.header.tint; size: 15 }
                }
            }
        }
        Loader {
            id: loader
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.scene === "restore" ? restoreScene
                           : root.scene === "restore-manual" ? manualScene
                           : root.scene === "server" ? serverScene
                           : root.scene === "terminal" ? terminalScene
                           : root.scene === "terminal-full-access" ? fullAccessScene
                           : root.scene === "terminal-connect" ? connectScene
                           : linkScene
        }
    }

    Component { id: restoreScene; RestoreScreen { client: root.client ? root.client.newDevice : null } }
    Component { id: manualScene; RestoreManualScreen { client: root.client ? root.client.newDevice : null } }
    Component { id: serverScene; ServerScreen { client: root.client ? root.client.signedIn : null } }
    Component {
        id: terminalScene
        TerminalScreen {
            client: root.client ? root.client.signedIn : null
            routeParams: ({ "xK3p9QmZr2VtLw8sYb4nHc6dFj1aEg5uTo7iRkPqWzM": "" })
        }
    }
    // A pending request of the older exchange: the screen says it would get full access.
    Component {
        id: fullAccessScene
        TerminalScreen {
            client: root.client ? root.client.signedIn : null
            routeParams: {
                const params = {}
                params[root.client ? root.client.openTerminalRequest(false) : "none"] = ""
                return params
            }
        }
    }
    Component { id: connectScene; TerminalConnectScreen { client: root.client ? root.client.signedIn : null } }
    Component { id: linkScene; LinkDeviceScreen { client: root.client ? root.client.signedIn : null } }
}
