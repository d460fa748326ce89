import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Dev

// The developer index, and the test screen before and after a run, under a header like the frame's.
Rectangle {
    id: root

    property string scene: "idle"
    property string themeId: "light"
    property var client: null
    readonly property bool ready: loader.item !== null && (scene === "idle" || scene === "index" || (loader.item.model.total > 0 && !loader.item.model.running))

    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header { Layout.fillWidth: true; headerShadowVisible: false; title: root.scene === "index" ? "Developer Tools" : "Unit Tests" }
        Loader {
            id: loader
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.scene === "index" ? indexScene : testsScene
        }
    }
    Component { id: indexScene; DevToolsScreen {} }
    Component {
        id: testsScene
        TestsScreen {
            Component.onCompleted: if (root.scene === "ran") model.runAll()
        }
    }
}
