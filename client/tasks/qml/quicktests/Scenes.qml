import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Tasks

// The pictures the screenshot program takes: one task screen at a time under a header like the frame's.
Rectangle {
    id: root

    property string scene: "list"
    property string themeId: "light"
    property var client: null
    readonly property bool ready: loader.item !== null && (scene === "new" || loader.item.model.count > 0)
    // The phone layout at the smallest window, whose frame is what the menu bar leaves (see AppFrame).
    Binding { target: WindowClass; property: "width"; value: root.width; restoreMode: Binding.RestoreNone }
    Binding { target: WindowClass; property: "height"; value: root.height - 30; restoreMode: Binding.RestoreNone }

    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            Layout.fillWidth: true
            visible: !root.scene.startsWith("list")
            headerShadowVisible: false
            title: root.scene === "new" ? "New Task" : "Task Details"
        }
        Loader {
            id: loader
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.scene === "list" ? listScene : root.scene === "new" ? newScene
                           : root.scene === "list-unsaved" ? unsavedListScene
                           : root.scene === "view-unsaved" ? unsavedViewScene : viewScene
        }
    }
    Component { id: listScene; TasksScreen { client: root.client } }
    Component {
        id: newScene
        NewTaskScreen {
            client: root.client
            Component.onCompleted: {
                model.title = "Ship the API"
                model.machineId = root.client.machineId
                model.path = root.client.home + "/projects/api"
            }
        }
    }
    Component { id: viewScene; TaskScreen { client: root.client; routeParams: ({ id: root.client.taskIds[1] }) } }
    // A change the server has not taken yet (the offline client's).
    Component { id: unsavedListScene; TasksScreen { client: root.client.offlineClient() } }
    Component {
        id: unsavedViewScene
        TaskScreen { client: root.client.offlineClient(); routeParams: ({ id: root.client.offlineClient().taskId }) }
    }
}
