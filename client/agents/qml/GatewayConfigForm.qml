import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Agents

// The gateway settings of one machine for the "tui" or "openclaw" gateway: machine choice, address, and for
// OpenClaw the gateway token (kept in the keychain, shown masked).
ColumnLayout {
    id: form

    property var client: null
    property string variant: "tui"
    property string footer: ""
    readonly property alias model: gateway
    readonly property alias urlField: urlField
    readonly property alias machineChoice: machineChoice

    spacing: 10

    GatewayConfigModel {
        id: gateway
        agents: form.client && form.client.agents ? form.client.agents : null
        variant: form.variant
        onUrlLoaded: (url) => urlField.text = url
        onAlertRequested: (title, message) => Modal.alert(Translations.t("common.error"), message)
    }

    UiText {
        visible: gateway.machines.length === 0
        text: Translations.t("agents.selectMachine")
        weight: Font.DemiBold
    }
    UiText {
        objectName: "noMachines"
        visible: gateway.machines.length === 0
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: Translations.t("agents.noMachines")
        color: Theme.colors.textSecondary
    }

    QQC.ComboBox {
        id: machineChoice
        objectName: "machineChoice"
        visible: gateway.machines.length > 0
        Layout.fillWidth: true
        textRole: "label"
        valueRole: "id"
        model: [{ id: "", label: Translations.t("agents.selectMachineFirst") }].concat(gateway.machines)
        currentIndex: {
            const list = model
            for (let i = 0; i < list.length; ++i)
                if (list[i].id === gateway.selectedMachineId)
                    return i
            return 0
        }
        onActivated: (index) => gateway.selectMachine(model[index].id)
        Accessible.name: Translations.t("agents.selectMachine")
        font: Typography.font(Typography.body, 14)
        contentItem: UiText {
            leftPadding: 12
            rightPadding: machineChoice.indicator.width + 8
            text: machineChoice.displayText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            implicitHeight: 40
            radius: 8
            color: Theme.colors.input.background
            border.color: machineChoice.activeFocus ? Theme.colors.textLink : Theme.colors.divider
        }
        FocusRing { radius: 8 }
    }

    ColumnLayout {
        visible: gateway.selectedMachineId !== ""
        Layout.fillWidth: true
        spacing: 8

        UiText { text: Translations.t("agents.gatewayForMachine"); weight: Font.DemiBold }
        QQC.TextField {
            id: urlField
            objectName: "gatewayUrlField"
            Layout.fillWidth: true
            readOnly: gateway.loading
            placeholderText: Translations.t("agents.gatewayPlaceholder")
            placeholderTextColor: Theme.colors.input.placeholder
            color: Theme.colors.input.text
            font: Typography.font(Typography.mono, 14)
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhUrlCharactersOnly
            selectByMouse: true
            Accessible.name: Translations.t("agents.gatewayForMachine")
            background: Rectangle {
                radius: 8
                color: Theme.colors.input.background
                border.color: urlField.activeFocus ? Theme.colors.textLink : Theme.colors.divider
            }
        }
        UiText { Layout.fillWidth: true; wrapMode: Text.Wrap; size: 13; color: Theme.colors.textSecondary; text: Translations.t("agents.gatewayHelper") }
        UiText { Layout.fillWidth: true; wrapMode: Text.Wrap; size: 13; color: Theme.colors.textSecondary; text: Translations.t("agents.gatewayTunnelHint") }

        UiText {
            visible: form.variant === "openclaw"
            text: Translations.t("agents.openclawGatewayTokenLabel")
            weight: Font.DemiBold
        }
        QQC.TextField {
            id: tokenField
            objectName: "gatewayTokenField"
            visible: form.variant === "openclaw"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            readOnly: gateway.loading
            text: gateway.gatewayToken
            placeholderText: Translations.t("agents.openclawGatewayTokenPlaceholder")
            placeholderTextColor: Theme.colors.input.placeholder
            color: Theme.colors.input.text
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
            onTextEdited: gateway.setGatewayToken(text)
            Accessible.name: Translations.t("agents.openclawGatewayTokenLabel")
            background: Rectangle {
                radius: 8
                color: Theme.colors.input.background
                border.color: tokenField.activeFocus ? Theme.colors.textLink : Theme.colors.divider
            }
        }

        UiText {
            objectName: "gatewayConnected"
            visible: gateway.storedUrl !== ""
            Layout.fillWidth: true
            wrapMode: Text.WrapAnywhere
            text: Translations.t("agents.gatewayConnected") + ": " + gateway.storedUrl
            color: Theme.colors.status.connected
        }

        RoundButton {
            objectName: "gatewaySave"
            title: Translations.t("agents.gatewaySave")
            size: "normal"
            disabled: urlField.text.trim() === "" || gateway.saving
            loading: gateway.saving
            action: () => gateway.save(urlField.text)
        }
    }

    UiText {
        visible: form.footer !== ""
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        size: 13
        color: Theme.colors.textSecondary
        text: form.footer
    }
}
