import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Machines

// The pictures the screenshot program takes: one screen at a time under a header like the frame's, in one
// theme.
Rectangle {
    id: root

    property string scene: "new"
    property string themeId: "light"
    property var client: null
    readonly property bool ready: loader.item !== null && sceneReady(loader.item)

    function sceneReady(item) {
        if (scene === "pick-path")
            return item.model.foldersShown
        if (scene === "pick-machine")
            return item.model.rows.length > 0
        if (scene === "machine")
            return item.model.found
        if (scene === "machine-end")
            return item.model.found && scrolled
        if (scene === "new-worktree")
            return item.model.machineId !== "" && item.model.worktreeOffered
        return item.model.machineId !== ""
    }

    property bool scrolled: false
    // The machine screen scrolled to its end once its groups are laid out.
    Timer {
        running: root.scene === "machine-end" && !root.scrolled
        interval: 100
        repeat: true
        onTriggered: {
            const screen = loader.item
            if (!screen || !screen.model.found || screen.list.contentHeight <= screen.list.height)
                return
            screen.list.contentY = screen.list.contentHeight - screen.list.height
            root.scrolled = true
        }
    }

    width: 1000
    height: 720
    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            Layout.fillWidth: true
            headerShadowVisible: false
            title: root.scene.startsWith("new") ? "Start New Session"
                 : root.scene === "pick-path" ? "Select Path"
                 : loader.item && loader.item.title !== undefined ? loader.item.title : ""
            subtitle: loader.item && typeof loader.item.headerSubtitle === "string" ? loader.item.headerSubtitle : ""
            headerRight: loader.item && loader.item.headerRight ? loader.item.headerRight : null
            titleItem: Loader {
                width: parent ? parent.width : 0
                visible: item !== null
                sourceComponent: loader.item && loader.item.headerTitle ? loader.item.headerTitle : null
            }
            headerLeft: Component {
                RowLayout {
                    spacing: 4
                    Icon { name: "ionicons/chevron-forward"; rotation: 180; color: Theme.colors.header.tint; size: 20; Layout.preferredWidth: 20; Layout.preferredHeight: 20 }
                    UiText { text: "Back"; color: Theme.colors.header.tint; size: 15 }
                }
            }
        }
        Loader {
            id: loader
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.scene === "new" ? newScene
                           : root.scene === "new-worktree" ? worktreeScene
                           : root.scene === "pick-machine" ? machinePickerScene
                           : root.scene === "pick-path" ? pathPickerScene
                           : machineScene
        }
    }

    Component {
        id: newScene
        NewSessionScreen { client: root.client; routeParams: ({ prompt: "Add a --dry-run flag to the deploy script and cover it with a test" }) }
    }
    // With experiments on: the session-type card and, for a worktree, the branch field.
    Component {
        id: worktreeScene
        NewSessionScreen {
            client: root.client
            Component.onCompleted: model.sessionType = "worktree"
        }
    }
    Component {
        id: machinePickerScene
        MachinePickerScreen { client: root.client; routeParams: ({ selectedId: root.client.machineId }) }
    }
    Component {
        id: pathPickerScene
        PathPickerScreen { client: root.client; routeParams: ({ machineId: root.client.machineId, selectedPath: root.client.home + "/projects/" }) }
    }
    Component {
        id: machineScene
        MachineScreen { client: root.client; routeParams: ({ id: root.client.machineId }) }
    }
}
