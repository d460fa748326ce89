import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Account

// "Link New Device" on the device to be linked: the QR code that a signed-in device scans, how to get there,
// and the way to type the secret key instead. Leaving the screen ends the wait.
Item {
    id: screen

    property var client: null
    property var routeParams: ({})
    readonly property bool registering: request.state === DeviceLinkRequest.Registering
                                        || request.state === DeviceLinkRequest.Idle

    objectName: "restoreScreen"

    DeviceLinkRequest {
        id: request
        objectName: "deviceLinkRequest"
        door: screen.client ? screen.client.account : null
        onFailed: (title, message) => Modal.alert(Translations.t(title), Translations.t(message))
    }

    Component.onCompleted: request.start()
    Component.onDestruction: request.cancel()

    ItemList {
        anchors.fill: parent

        ColumnLayout {
            width: parent.width
            spacing: 16

            Item { Layout.preferredHeight: 8 }

            Column {
                Layout.alignment: Qt.AlignHCenter
                spacing: 6
                Repeater {
                    model: [
                        "1. Open Tandry on your mobile device",
                        "2. Go to Settings → Account",
                        "3. Tap \u201C" + Translations.t("navigation.linkNewDevice") + "\u201D",
                        "4. Scan this QR code"
                    ]
                    UiText {
                        required property string modelData
                        text: modelData
                        size: 16
                        color: Theme.colors.text
                    }
                }
            }

            // The code, black on white whatever the theme, so that any camera reads it.
            Rectangle {
                objectName: "qrArea"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: screen.registering ? 200 : 300
                Layout.preferredHeight: screen.registering ? 200 : 300
                color: screen.registering ? "transparent" : "#FFFFFF"
                radius: 8

                Spinner {
                    anchors.centerIn: parent
                    width: 24; height: 24
                    visible: screen.registering
                }
                QRCode {
                    objectName: "linkQrCode"
                    anchors.centerIn: parent
                    visible: request.link !== ""
                    size: 300
                    qrData: request.link
                }
            }

            RoundButton {
                objectName: "restoreWithSecretKey"
                Layout.alignment: Qt.AlignHCenter
                title: "Restore with Secret Key Instead"
                size: "normal"
                display: "inverted"
                onPressed: if (screen.client) screen.client.navigator.push("/restore/manual")
            }
        }
    }
}
