import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Account

// "Restore with Secret Key": the secret key typed in, in its backup form or as stored.
Item {
    id: screen

    property var client: null
    property var routeParams: ({})
    property alias secretText: input.text

    objectName: "restoreManualScreen"

    SecretKeyRestore {
        id: restore
        objectName: "secretKeyRestore"
        door: screen.client ? screen.client.account : null
        onFailed: (title, message) => Modal.alert(Translations.t(title), Translations.t(message))
    }

    function submit() {
        restore.restore(input.text)
    }

    ItemList {
        anchors.fill: parent

        ColumnLayout {
            width: Math.min(parent.width, Typography.maxWidth)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            Item { Layout.preferredHeight: 8 }

            UiText {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                text: "Enter your secret key to restore access to your account."
                size: 16
                color: Theme.colors.text
                wrapMode: Text.Wrap
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.preferredHeight: Math.max(120, input.implicitHeight + 16)
                radius: 10
                color: Theme.colors.input.background
                border.width: 1
                border.color: input.activeFocus ? Theme.colors.textLink : Theme.colors.divider

                QQC.TextArea {
                    id: input
                    objectName: "secretKeyInput"
                    anchors { fill: parent; margins: 8 }
                    focus: true
                    wrapMode: TextEdit.WrapAnywhere
                    placeholderText: "XXXXX-XXXXX-XXXXX..."
                    placeholderTextColor: Theme.colors.input.placeholder
                    color: Theme.colors.input.text
                    font.family: Typography.font(Typography.mono, 15).family
                    font.pixelSize: 15
                    font.capitalization: Font.AllUppercase
                    inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                    background: null
                    selectByMouse: true
                    Accessible.name: Translations.t("settingsAccount.secretKey")
                    KeyNavigation.tab: restoreButton
                    Keys.onReturnPressed: (event) => {
                        if (event.modifiers & Qt.ShiftModifier) { event.accepted = false; return }
                        screen.submit()
                    }
                    Keys.onEnterPressed: screen.submit()
                }
            }

            RoundButton {
                id: restoreButton
                objectName: "restoreAccount"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 280
                title: Translations.t("connect.restoreAccount")
                size: "large"
                loading: restore.busy
                onPressed: screen.submit()
            }
        }
    }
}
