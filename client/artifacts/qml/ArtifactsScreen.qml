import QtQuick
import Tandry.Ui
import Tandry.Text
import Tandry.Artifacts

// The artifacts (/artifacts): one card of rows, newest change first, and the add button.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: artifacts
    signal openRequested(string route)

    color: Theme.colors.groupped.background

    ArtifactListModel {
        id: artifacts
        sync: screen.client && screen.client.sync ? screen.client.sync : null
        Component.onCompleted: load()
    }

    function open(route) {
        openRequested(route)
        if (client && client.navigator)
            client.navigator.push(route)
    }

    ItemList {
        anchors.fill: parent
        visible: artifacts.count > 0
        ItemGroup {
            Repeater {
                model: artifacts
                ItemRow {
                    required property var model
                    objectName: "artifact:" + model.artifactId
                    title: model.title
                    titleMuted: model.untitled
                    subtitle: model.date
                    pressable: true
                    onPressed: screen.open("/artifacts/" + encodeURIComponent(model.artifactId))
                }
            }
        }
    }
    Column {
        objectName: "emptyState"
        visible: artifacts.count === 0
        anchors.centerIn: parent
        spacing: 12
        Spinner { visible: artifacts.loading; width: 32; height: 32; anchors.horizontalCenter: parent.horizontalCenter }
        Icon { visible: !artifacts.loading; name: "ionicons/document-text-outline"; size: 64; color: Theme.colors.textSecondary; anchors.horizontalCenter: parent.horizontalCenter }
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: artifacts.loading ? Translations.t("artifacts.loading") : Translations.t("artifacts.empty")
            size: 18
        }
        UiText {
            visible: !artifacts.loading
            anchors.horizontalCenter: parent.horizontalCenter
            text: Translations.t("artifacts.emptyDescription")
            color: Theme.colors.textSecondary
        }
    }

    FAB { objectName: "newArtifact"; onPressed: screen.open("/artifacts/new") }
}
