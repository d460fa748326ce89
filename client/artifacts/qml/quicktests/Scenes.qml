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
        : scene === "edit" ? loader.item.model.titleText !== ""
        : scene === "edit-conflict" ? loader.item.failed === true && Modal.count > 0 : true)

    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    onSceneChanged: Modal.hideAll()
    Component.onCompleted: {
        Modal.hideAll()
        Theme.applyThemeChoice(themeId, "default")
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            Layout.fillWidth: true
            headerShadowVisible: false
            title: root.scene === "list" ? "Artifacts" : root.scene === "new" ? "New Artifact"
                 : root.scene.startsWith("edit") ? "Edit Artifact" : (loader.item ? loader.item.title : "")
            titleItem: Loader {
                width: parent ? parent.width : 0
                visible: item !== null
                sourceComponent: loader.item && loader.item.headerTitle ? loader.item.headerTitle : null
            }
            headerRight: loader.item && loader.item.headerRight ? loader.item.headerRight : null
        }
        Loader {
            id: loader
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.scene === "list" ? listScene : root.scene === "view" ? viewScene
                           : root.scene === "view-empty" ? emptyScene : root.scene === "edit" ? editScene
                           : root.scene === "edit-error" ? missingScene : root.scene === "edit-conflict" ? conflictScene
                           : newScene
        }
    }
    ModalHost { anchors.fill: parent; z: 10 }
    Component { id: listScene; ArtifactsScreen { client: root.client } }
    Component { id: viewScene; ArtifactScreen { client: root.client; routeParams: ({ id: root.client.noteId }) } }
    Component { id: emptyScene; ArtifactScreen { client: root.client; routeParams: ({ id: root.client.titleOnlyId }) } }
    Component { id: editScene; ArtifactEditScreen { client: root.client; routeParams: ({ id: root.client.noteId }) } }
    Component { id: newScene; ArtifactEditScreen { client: root.client } }
    Component { id: missingScene; ArtifactEditScreen { client: root.client; routeParams: ({ id: "gone" }) } }
    // Another device saves while the editor is open; the save typed here then fails and says so.
    Component {
        id: conflictScene
        ArtifactEditScreen {
            id: conflicted
            client: root.client
            routeParams: ({ id: root.client.sharedId })
            property bool failed: false
            Connections { target: conflicted.model; function onAlertRequested() { conflicted.failed = true } }
            Timer {
                interval: 20
                repeat: true
                running: true
                onTriggered: {
                    if (conflicted.model.loading || conflicted.model.bodyText === "")
                        return
                    stop()
                    root.client.saveElsewhere("Agenda, as the laptop saved it at " + Date.now())
                    conflicted.model.bodyText = "Agenda\n\n- Budget for the offsite\n- Who books the venue"
                    conflicted.model.save()
                }
            }
        }
    }
}
