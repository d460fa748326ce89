import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text

// The first message and the agent, machine and folder chips, drawn here while the program carries no
// composer module of its own.
Rectangle {
    id: composer

    property var model: null
    signal sendRequested()
    signal machineRequested()
    signal pathRequested()

    function focusField() { input.focusField() }

    implicitHeight: column.implicitHeight + 24
    radius: 18
    color: Theme.colors.surface
    border.width: 1
    border.color: input.textArea.activeFocus ? Theme.colors.textLink : Theme.colors.divider

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 10

        MultiTextInput {
            id: input
            objectName: "composerInput"
            Layout.fillWidth: true
            Layout.minimumHeight: 48
            placeholder: Translations.t("session.inputPlaceholder")
            value: composer.model ? composer.model.text : ""
            onTextEdited: (text) => { if (composer.model) composer.model.text = text }
            keyPressHandler: (event) => {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !event.shiftKey) {
                    composer.sendRequested()
                    return true
                }
                return false
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8
            Chip {
                objectName: "agentChip"
                icon: "ionicons/sparkles-outline"
                text: composer.model ? composer.model.agent : ""
                onClicked: composer.model.cycleAgent()
            }
            Chip {
                objectName: "machineChip"
                icon: "ionicons/desktop-outline"
                text: composer.model && composer.model.machineName !== "" ? composer.model.machineName : "\u2014"
                onClicked: composer.machineRequested()
            }
            Chip {
                objectName: "pathChipFallback"
                icon: "ionicons/folder-outline"
                mono: true
                text: composer.model ? composer.model.path : ""
                enabled_: composer.model !== null && composer.model.machineId !== ""
                onClicked: composer.pathRequested()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            UiText {
                Layout.fillWidth: true
                text: composer.model ? "Permission " + composer.model.permissionMode + "  \u00b7  Model " + composer.model.modelMode + "  \u00b7  Effort " + composer.model.effortMode : ""
                size: 12
                color: Theme.colors.textSecondary
                elide: Text.ElideRight
            }
            Rectangle {
                id: sendButton
                objectName: "sendButton"
                readonly property bool ready: composer.model !== null && !composer.model.sending && composer.model.text.trim() !== ""
                width: 34; height: 34; radius: 17
                color: ready ? Theme.colors.text : Theme.colors.surfaceHighest
                Accessible.role: Accessible.Button
                Accessible.name: "Send"
                Icon {
                    anchors.centerIn: parent
                    visible: !(composer.model && composer.model.sending)
                    name: "ionicons/arrow-up"
                    size: 18
                    color: sendButton.ready ? Theme.colors.surface : Theme.colors.textSecondary
                }
                QQC.BusyIndicator {
                    anchors.centerIn: parent
                    width: 22; height: 22; padding: 0
                    visible: composer.model !== null && composer.model.sending
                    running: visible
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: sendButton.ready ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: if (sendButton.ready) composer.sendRequested()
                }
            }
        }
    }
}
