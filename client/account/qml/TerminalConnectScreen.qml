import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Account

// "/terminal/connect#key=KEY": the web form of the terminal link. Opened without a key (the palette's
// "Connect Device"), it reads the terminal's QR code instead.
Item {
    id: screen

    property var client: null
    property var routeParams: ({})
    readonly property alias approval: approval
    property bool processed: false
    property string key

    objectName: "terminalConnectScreen"

    // The key is taken once; the link is not kept.
    Component.onCompleted: {
        key = AccountText.terminalKeyFromFragment(routeParams.fragment || "")
        processed = true
    }

    LinkApproval {
        id: approval
        objectName: "terminalApproval"
        door: screen.client ? screen.client.account : null
        kind: LinkApproval.Terminal
        onAlert: (title, message) => Modal.alert(title, message, [{ text: "OK", onPress: () => approval.acknowledge() }])
        onSucceeded: if (screen.client) screen.client.navigator.back()
        // A terminal's code read here shows its request, to be accepted like a link's.
        onTerminalScanned: (scanned) => screen.key = scanned
    }

    ItemList {
        anchors.fill: parent

        UiText {
            visible: !screen.processed
            anchors.horizontalCenter: parent.horizontalCenter
            text: Translations.t("terminal.processingConnection")
            color: Theme.colors.textSecondary
        }
        ColumnLayout {
            visible: screen.processed && screen.key === ""
            width: parent.width
            spacing: 16
            InvalidLinkView { Layout.fillWidth: true }
            UiText {
                Layout.fillWidth: true
                Layout.leftMargin: 32
                Layout.rightMargin: 32
                text: "Or scan the QR code that the terminal shows:"
                size: 15
                color: Theme.colors.text
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            ScanPanel { Layout.alignment: Qt.AlignHCenter; Layout.fillWidth: false; approval: approval }
        }
        TerminalRequestView {
            visible: screen.processed && screen.key !== ""
            key: screen.key
            approval: approval
            processedText: Translations.t("terminal.linkProcessedLocally")
            securityFooter: Translations.t("terminal.securityFooter")
            onRejected: if (screen.client) screen.client.navigator.back()
        }
    }
}
