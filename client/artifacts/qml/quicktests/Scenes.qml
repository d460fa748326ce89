import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Artifacts

// The pictures the screenshot program takes: one artifact screen at a time under a header like the frame's.
Rectangle {
    id: root

    property string scene: "list"
    property string themeId: "light"
    property var client: null
    readonly property bool ready: loader.item !== null && (
        scene === "list" ? loader.item.model.count > 0
        : scene.startsWith("view") ? !loader.item.model.loading
        : scene === "edit" ? loader.item.model.titleText !== "" : true)

    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            Layout.fillWidth: true
            headerShadowVisible: false
            title: root.scene === "list" ? "Artifacts" : root.scene === "new" ? "New Artifact"
                 : root.scene === "edit" ? "Edit Artifact" : (loader.item ? loader.item.title : "")
            headerRight: loader.item && loader.item.headerRight ? loader.item.headerRight : null
        }
        Loader {
            id: loader
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.scene === "list" ? listScene : root.scene === "view" ? viewScene
                           : root.scene === "view-empty" ? emptyScene : root.scene === "edit" ? editScene : newScene
        }
    }
    Component { id: listScene; ArtifactsScreen { client: root.client } }
    Component { id: viewScene; ArtifactScreen { client: root.client; routeParams: ({ id: root.client.noteId }) } }
    Component { id: emptyScene; ArtifactScreen { client: root.client; routeParams: ({ id: root.client.titleOnlyId }) } }
    Component { id: editScene; ArtifactEditScreen { client: root.client; routeParams: ({ id: root.client.noteId }) } }
    Component { id: newScene; ArtifactEditScreen { client: root.client } }
}
