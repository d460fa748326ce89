import QtQuick
import Tandry.Ui
import Tandry.Dev

// The developer index (/dev): the app's identity, the realtime channel, and the in-app tests.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: index

    color: Theme.colors.groupped.background

    DevIndexModel {
        id: index
        sync: screen.client && screen.client.sync ? screen.client.sync : null
    }

    function open(route) {
        if (client && client.navigator)
            client.navigator.push(route)
    }

    ItemList {
        anchors.fill: parent
        ItemGroup {
            title: "App Information"
            ItemRow { title: "Version"; detail: Qt.application.version || "1.0.0"; showChevron: false }
            ItemRow { title: "Platform"; detail: Qt.platform.os; showChevron: false }
            ItemRow { objectName: "anonId"; title: "Anonymous ID"; detail: index.anonId; showChevron: false }
        }
        ItemGroup {
            title: "Component Demos"
            ItemRow { objectName: "unitTests"; title: "Unit Tests"; subtitle: "Run tests in the app environment"; pressable: true; onPressed: screen.open("/dev/tests") }
        }
        ItemGroup {
            title: "Network"
            ItemRow {
                objectName: "socketStatus"
                title: "Socket.IO Status"
                subtitle: index.socketSubtitle
                detail: index.socketStatus
                showChevron: false
            }
        }
    }
}
