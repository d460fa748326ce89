import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Account

// "Link New Device" on a signed-in device: reads the QR code the new device shows and hands it this
// account.
Item {
    id: screen

    property var client: null
    property var routeParams: ({})

    objectName: "linkDeviceScreen"

    LinkApproval {
        id: approval
        objectName: "accountApproval"
        door: screen.client ? screen.client.account : null
        kind: LinkApproval.Account
        onAlert: (title, message) => Modal.alert(title, message, [{ text: "OK", onPress: () => approval.acknowledge() }])
        onSucceeded: if (screen.client) screen.client.navigator.back()
    }

    ItemList {
        anchors.fill: parent

        ColumnLayout {
            width: parent.width
            spacing: 16
            Item { Layout.preferredHeight: 8 }
            Icon { name: "ionicons/phone-portrait-outline"; size: 48; color: Theme.colors.text; Layout.alignment: Qt.AlignHCenter }
            UiText {
                Layout.fillWidth: true
                Layout.leftMargin: 32
                Layout.rightMargin: 32
                text: "On the new device, choose \u201C" + Translations.t("welcome.loginWithMobileApp")
                      + "\u201D and scan the QR code it shows."
                size: 15
                color: Theme.colors.textSecondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            ScanPanel { Layout.alignment: Qt.AlignHCenter; Layout.fillWidth: false; approval: approval }
        }
    }
}
