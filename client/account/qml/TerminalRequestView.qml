import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Account

// A terminal's request to be approved: what asks, its whole key, what accepting gives it (looked up with the
// server before Accept can be pressed), and accept or reject.
ColumnLayout {
    id: view

    required property string key
    required property LinkApproval approval
    property string processedText: Translations.t("terminal.linkProcessedOnDevice")
    property string securityFooter: Translations.t("terminal.securityFooterDevice")
    readonly property bool lookUpFailed: approval.request === LinkApproval.Failed
    readonly property bool lookedUp: approval.request !== LinkApproval.Unknown && approval.request !== LinkApproval.Checking
    signal rejected()

    width: parent ? parent.width : implicitWidth
    spacing: 12

    function lookUp() {
        if (key !== "")
            approval.lookUp(key)
    }
    onKeyChanged: lookUp()
    Component.onCompleted: lookUp()

    Item { Layout.preferredHeight: 8 }
    Icon { name: "ionicons/terminal-outline"; size: 48; color: Theme.colors.text; Layout.alignment: Qt.AlignHCenter }
    UiText {
        Layout.alignment: Qt.AlignHCenter
        text: Translations.t("terminal.connectTerminal")
        face: Typography.defaultFace("semiBold")
        size: 20
        color: Theme.colors.text
    }
    UiText {
        Layout.fillWidth: true
        Layout.leftMargin: 32
        Layout.rightMargin: 32
        text: Translations.t("terminal.terminalRequestDescription")
        size: 15
        color: Theme.colors.textSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    ItemGroup {
        Layout.fillWidth: true
        title: Translations.t("terminal.connectionDetails")
        ItemRow {
            objectName: "terminalKeyRow"
            title: Translations.t("terminal.publicKey")
            subtitle: view.key
            icon: "ionicons/key-outline"
            showChevron: false
            groupIndex: 0
            groupCount: 2
        }
        ItemRow {
            title: Translations.t("terminal.encryption")
            detail: Translations.t("terminal.endToEndEncrypted")
            icon: "ionicons/lock-closed-outline"
            showChevron: false
            groupIndex: 1
            groupCount: 2
        }
    }

    UiText {
        objectName: "requestNote"
        visible: text !== ""
        Layout.fillWidth: true
        Layout.maximumWidth: 640
        Layout.alignment: Qt.AlignHCenter
        Layout.leftMargin: 32
        Layout.rightMargin: 32
        text: view.approval.request === LinkApproval.Checking ? Translations.t("terminal.checkingRequest")
            : view.approval.request === LinkApproval.FullAccess ? Translations.t("terminal.fullAccessWarning")
            : view.lookUpFailed ? Translations.t("terminal.requestCheckFailed")
            : ""
        size: 15
        weight: view.approval.request === LinkApproval.FullAccess ? Font.DemiBold : Font.Normal
        color: view.approval.request === LinkApproval.Checking ? Theme.colors.textSecondary : Theme.colors.textDestructive
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: false
        Layout.preferredWidth: 280
        spacing: 12
        RoundButton {
            objectName: "acceptConnection"
            Layout.fillWidth: true
            title: view.approval.isLoading ? Translations.t("terminal.connecting")
                : view.lookUpFailed ? Translations.t("common.retry")
                : Translations.t("terminal.acceptConnection")
            size: "large"
            loading: view.approval.isLoading
            // Accepting waits until the screen says what the terminal would get.
            disabled: view.approval.isLoading || !view.lookedUp
            onPressed: view.lookUpFailed ? view.lookUp() : view.approval.processAuthUrl("tandry://terminal?" + view.key)
        }
        RoundButton {
            objectName: "rejectConnection"
            Layout.fillWidth: true
            title: Translations.t("terminal.reject")
            size: "large"
            display: "inverted"
            disabled: view.approval.isLoading
            onPressed: view.rejected()
        }
    }

    ItemGroup {
        Layout.fillWidth: true
        title: Translations.t("terminal.security")
        footer: view.securityFooter
        ItemRow {
            title: Translations.t("terminal.clientSideProcessing")
            subtitle: view.processedText
            icon: "ionicons/shield-checkmark-outline"
            showChevron: false
        }
    }
}
