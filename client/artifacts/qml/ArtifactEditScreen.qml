import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Text
import Tandry.Artifacts

// The creator (/artifacts/new) and the editor (/artifacts/edit/<id>): a title and the content, saved from
// the header. What was typed stays when a save fails.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: editor
    readonly property alias titleInput: titleField
    readonly property alias bodyInput: bodyField
    readonly property Component headerRight: editor.notFound ? null : saveButton
    // While there is nothing to edit the header says why (not found, loading) in place of its title.
    readonly property Component headerTitle: editor.stateTitle !== "" ? stateTitle : null
    signal openRequested(string route)

    color: Theme.colors.groupped.background

    ArtifactEditorModel {
        id: editor
        sync: screen.client && screen.client.sync ? screen.client.sync : null
        artifactId: screen.routeParams.id || ""
        onAlertRequested: (title, message) => Modal.alert(title, message)
        onCreated: (id) => {
            const route = "/artifacts/" + encodeURIComponent(id)
            screen.openRequested(route)
            if (screen.client && screen.client.navigator)
                screen.client.navigator.replace(route)
        }
        onSaved: if (screen.client && screen.client.navigator) screen.client.navigator.back()
    }

    Component {
        id: stateTitle
        UiText {
            objectName: "editorStateTitle"
            text: editor.stateTitle
            face: Typography.header
            size: 17
            elide: Text.ElideRight
            color: Theme.colors.header.tint
        }
    }

    Component {
        id: saveButton
        IconButton {
            objectName: "saveArtifact"
            implicitWidth: 32; implicitHeight: 32
            icon: "ionicons/checkmark"
            name: Translations.t("common.save")
            busy: editor.saving
            enabled: editor.canSave
            onClicked: editor.save()
        }
    }

    UiText {
        objectName: "notFound"
        visible: editor.notFound
        anchors.centerIn: parent
        text: Translations.t("artifacts.notFound")
    }
    Spinner { anchors.centerIn: parent; width: 32; height: 32; visible: editor.loading }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !editor.notFound && !editor.loading
        contentHeight: form.height + 48
        clip: true
        Column {
            id: form
            y: 24
            width: Math.min(flick.width - 32, Typography.maxWidth)
            x: (flick.width - width) / 2
            spacing: 8
            UiText { text: Translations.t("artifacts.titleLabel"); size: 13; color: Theme.colors.textSecondary }
            QQC.TextField {
                id: titleField
                objectName: "artifactTitleInput"
                width: parent.width
                text: editor.titleText
                placeholderText: Translations.t("artifacts.titlePlaceholder")
                placeholderTextColor: Theme.colors.input.placeholder
                color: Theme.colors.input.text
                font: Typography.font(Typography.body, 16, 0, -1)
                readOnly: editor.saving
                onTextEdited: editor.titleText = text
                background: Rectangle {
                    radius: 8
                    color: Theme.colors.input.background
                    border.width: 1
                    border.color: titleField.activeFocus ? Theme.colors.button.primary.background : Theme.colors.divider
                }
            }
            Item { width: 1; height: 8 }
            UiText { text: Translations.t("artifacts.bodyLabel"); size: 13; color: Theme.colors.textSecondary }
            QQC.TextArea {
                id: bodyField
                objectName: "artifactBodyInput"
                width: parent.width
                height: Math.max(200, implicitHeight)
                text: editor.bodyText
                placeholderText: Translations.t("artifacts.bodyPlaceholder")
                placeholderTextColor: Theme.colors.input.placeholder
                color: Theme.colors.input.text
                wrapMode: TextEdit.Wrap
                font: Typography.font(Typography.body, 16, 0, -1)
                readOnly: editor.saving
                onTextChanged: if (text !== editor.bodyText) editor.bodyText = text
                // Tab goes on to the next control rather than typing a tab.
                Keys.onTabPressed: (event) => { nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason); event.accepted = true }
                Keys.onBacktabPressed: (event) => { nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason); event.accepted = true }
                background: Rectangle {
                    radius: 8
                    color: Theme.colors.input.background
                    border.width: 1
                    border.color: bodyField.activeFocus ? Theme.colors.button.primary.background : Theme.colors.divider
                }
            }
        }
    }
}
