import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Dev

// The developer index (/dev): the app's identity, the debug switch and logs, the demo screens, the realtime
// channel and the server in use.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: index
    readonly property alias list: list
    signal openRequested(string route)

    color: Theme.colors.groupped.background

    DevIndexModel {
        id: index
        sync: screen.client && screen.client.sync ? screen.client.sync : null
    }

    function open(route) {
        screen.openRequested(route)
        if (client && client.navigator)
            client.navigator.push(route)
    }

    readonly property var demos: [
        { title: "Device Info", subtitle: "Safe area insets and device parameters", route: "/dev/device-info" },
        { title: "List Components", subtitle: "Demo of Item, ItemGroup, and ItemList", route: "/dev/list-demo" },
        { title: "Typography", subtitle: "All typography styles", route: "/dev/typography" },
        { title: "Colors", subtitle: "Color palette and themes", route: "/dev/colors" },
        { title: "Message Demos", subtitle: "Various message types and components", route: "/dev/messages-demo" },
        { title: "Inverted List Test", subtitle: "Inverted list test with keyboard", route: "/dev/inverted-list" },
        { title: "Tool Views", subtitle: "Tool call visualization components", route: "/dev/tools2" },
        { title: "Shimmer View", subtitle: "Shimmer loading effects with masks", route: "/dev/shimmer-demo" },
        { title: "Multi Text Input", subtitle: "Auto-growing multiline text input", route: "/dev/multi-text-input" },
        { title: "Input Styles", subtitle: "10+ different input field style variants", route: "/dev/input-styles" },
        { title: "Modal System", subtitle: "Alert, confirm, and custom modals", route: "/dev/modal-demo" },
        { title: "Unit Tests", subtitle: "Run tests in the app environment", route: "/dev/tests" },
        { title: "Styles Demo", subtitle: "Styling features and capabilities", route: "/dev/styles-demo" },
        { title: "QR Code Test", subtitle: "Test QR code generation with different parameters", route: "/dev/qr-test" },
        { title: "Todo Demo", subtitle: "To-do list with inline editing and reordering", route: "/dev/todo-demo" }
    ]

    ItemList {
        id: list
        anchors.fill: parent

        ItemGroup {
            title: "App Information"
            ItemRow { title: "Version"; detail: index.version; showChevron: false }
            ItemRow { title: "Build Number"; detail: index.buildNumber; showChevron: false }
            ItemRow { title: "SDK Version"; detail: index.sdkVersion; showChevron: false }
            ItemRow { title: "Platform"; detail: index.platform; showChevron: false }
            ItemRow { objectName: "anonId"; title: "Anonymous ID"; detail: index.anonId; showChevron: false }
        }

        ItemGroup {
            title: "Debug Options"
            ToggleRow {
                objectName: "debugMode"
                title: "Debug Mode"
                checked: index.debugMode
                disabled: !(screen.client && screen.client.sync)
                onToggled: (on) => index.debugMode = on
            }
            ItemRow { objectName: "viewLogs"; title: "View Logs"; icon: "ionicons/document-text-outline"; pressable: true; onPressed: screen.open("/dev/logs") }
        }

        ItemGroup {
            objectName: "demosGroup"
            title: "Component Demos"
            Repeater {
                model: screen.demos
                ItemRow {
                    required property var modelData
                    objectName: "demo:" + modelData.route
                    title: modelData.title
                    subtitle: modelData.subtitle
                    pressable: true
                    onPressed: screen.open(modelData.route)
                }
            }
        }

        ItemGroup {
            title: "Test Features"
            footer: "These actions may affect app stability"
            ItemRow { title: "Claude OAuth Test"; subtitle: "Test Claude authentication flow"; pressable: true; onPressed: screen.open("/settings/connect/claude") }
        }

        ItemGroup {
            title: "System"
            ItemRow { objectName: "buildConstants"; title: "Build Constants"; subtitle: "Build configuration, manifest and runtime constants"; pressable: true; onPressed: screen.open("/dev/build-constants") }
        }

        ItemGroup {
            title: "Network"
            ItemRow {
                objectName: "apiEndpoint"
                title: "API Endpoint"
                detail: screen.client && screen.client.serverUrl ? screen.client.serverUrl : ""
                showChevron: false
            }
            ItemRow {
                objectName: "socketStatus"
                title: "Socket.IO Status"
                subtitle: index.socketSubtitle
                detail: index.socketStatus
                loading: index.socketIcon === "connecting"
                showChevron: false
                leftElement: index.socketIcon === "connecting" ? null : statusIcon
            }
        }
    }

    Component {
        id: statusIcon
        Icon {
            readonly property var looks: ({
                connected: ["ionicons/checkmark-circle", "#34C759"],
                error: ["ionicons/close-circle", "#FF3B30"],
                disconnected: ["ionicons/close-circle", "#FF9500"],
                unknown: ["ionicons/help-circle", "#8E8E93"]
            })
            objectName: "socketIcon"
            name: (looks[index.socketIcon] || looks.unknown)[0]
            color: (looks[index.socketIcon] || looks.unknown)[1]
            size: 28
            x: 2
            y: 2
        }
    }
}
