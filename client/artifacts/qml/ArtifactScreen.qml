import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Text
import Tandry.Markdown
import Tandry.Artifacts

// One artifact (/artifacts/<id>): its title, when it changed and its body as markdown; edit and delete in
// the header.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: artifact
    readonly property string title: artifact.error !== "" ? Translations.t("common.error")
                                  : artifact.loading ? Translations.t("artifacts.loading") : artifact.title
    readonly property Component headerRight: artifact.loading || artifact.error !== "" ? null : buttons
    signal openRequested(string route)

    color: Theme.colors.groupped.background

    ArtifactViewModel {
        id: artifact
        sync: screen.client && screen.client.sync ? screen.client.sync : null
        artifactId: screen.routeParams.id || ""
        onAlertRequested: (title, message) => Modal.alert(title, message)
        onDeleted: if (screen.client && screen.client.navigator) screen.client.navigator.back()
    }

    Component {
        id: buttons
        Row {
            spacing: 8
            IconButton {
                objectName: "editArtifact"
                implicitWidth: 32; implicitHeight: 32
                icon: "ionicons/create-outline"
                name: "Edit"
                enabled: !artifact.deleting
                onClicked: {
                    const route = "/artifacts/edit/" + encodeURIComponent(artifact.artifactId)
                    screen.openRequested(route)
                    if (screen.client && screen.client.navigator)
                        screen.client.navigator.push(route)
                }
            }
            IconButton {
                objectName: "deleteArtifact"
                implicitWidth: 32; implicitHeight: 32
                icon: "ionicons/trash-outline"
                name: Translations.t("artifacts.delete")
                enabled: !artifact.deleting
                onClicked: Modal.confirm(Translations.t("artifacts.deleteConfirm"), Translations.t("artifacts.deleteConfirmDescription"),
                                         { confirmText: Translations.t("artifacts.delete"), destructive: true },
                                         function (ok) { if (ok) artifact.remove() })
            }
        }
    }

    Spinner { anchors.centerIn: parent; width: 32; height: 32; visible: artifact.loading && artifact.error === "" }

    Column {
        objectName: "errorState"
        visible: artifact.error !== ""
        anchors.centerIn: parent
        spacing: 12
        Icon { name: "ionicons/alert-circle-outline"; size: 64; color: Theme.colors.textDestructive; anchors.horizontalCenter: parent.horizontalCenter }
        UiText { text: artifact.error; anchors.horizontalCenter: parent.horizontalCenter }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !artifact.loading && artifact.error === ""
        contentHeight: content.height + 48
        clip: true
        QQC.ScrollBar.vertical: QQC.ScrollBar {}
        Column {
            id: content
            y: 24
            width: Math.min(flick.width - 32, Typography.maxWidth)
            x: (flick.width - width) / 2
            spacing: 8
            SelectableText {
                objectName: "artifactTitle"
                width: parent.width
                text: artifact.title
                size: 24
                face: artifact.untitled ? "IBMPlexSans-Italic" : "IBMPlexSans-SemiBold"
                color: artifact.untitled ? Theme.colors.textSecondary : Theme.colors.text
                wrapMode: Text.Wrap
            }
            UiText { text: artifact.date; color: Theme.colors.textSecondary; size: 13 }
            Item { width: 1; height: 8 }
            MarkdownView {
                objectName: "artifactBody"
                visible: artifact.hasBody
                width: parent.width
                markdown: artifact.body
            }
            UiText {
                objectName: "noContent"
                visible: !artifact.hasBody
                text: "No content"
                face: "IBMPlexSans-Italic"
                color: Theme.colors.textSecondary
            }
        }
    }
}
