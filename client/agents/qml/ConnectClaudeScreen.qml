import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text

// /settings/connect/claude: the Claude sign-in. The vendor's page opens in the system browser and comes back
// to this program on a loopback address; where it cannot, the code the page shows is pasted here.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    property var flow: null
    readonly property alias codeField: codeField

    color: "#1F1E1C"

    Component.onCompleted: {
        if (client && client.agents) {
            flow = client.agents.newClaudeConnect(screen)
            flow.succeeded.connect(() => Modal.alert(Translations.t("common.success"),
                                                     Translations.t("settings.claudeAuthSuccess")))
            flow.start()
        }
    }
    Component.onDestruction: if (flow) flow.cancel()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 14

        UiText { Layout.alignment: Qt.AlignHCenter; text: "Connect to Claude"; color: "#FFFFFF"; size: 20; weight: Font.DemiBold }
        Spinner {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            running: screen.flow !== null && (screen.flow.busy || screen.flow.waiting)
            visible: running
            color: "#FFFFFF"
        }
        UiText {
            objectName: "claudeStatus"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "#FFFFFF"
            text: screen.flow ? (screen.flow.status !== "" ? screen.flow.status : Translations.t("common.loading"))
                              : Translations.t("common.loading")
        }
        SelectableText {
            objectName: "claudeAuthorizationUrl"
            Layout.fillWidth: true
            visible: screen.flow !== null && screen.flow.waiting
            wrapMode: TextEdit.WrapAnywhere
            color: "#C8C4BC"
            size: 11
            text: screen.flow ? screen.flow.authorizationUrl : ""
        }
        UiText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: "#C8C4BC"
            size: 13
            text: "If the browser does not come back here, paste the code it shows:"
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            QQC.TextField {
                id: codeField
                objectName: "claudeCodeField"
                Layout.fillWidth: true
                placeholderText: "Authorization code"
                color: "#FFFFFF"
                placeholderTextColor: "#8A867E"
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                Accessible.name: "Authorization code"
                background: Rectangle { radius: 8; color: "#2B2A27"; border.color: codeField.activeFocus ? "#FFFFFF" : "#4A4842" }
                onAccepted: if (screen.flow && text.trim() !== "") screen.flow.submitPastedCode(text)
            }
            RoundButton {
                objectName: "claudeCodeSubmit"
                title: Translations.t("common.continue")
                size: "normal"
                // The screen keeps the vendor's dark colours in either theme.
                fillColor: "#FFFFFF"
                inkColor: "#1F1E1C"
                disabled: codeField.text.trim() === "" || !screen.flow || screen.flow.busy
                action: () => screen.flow.submitPastedCode(codeField.text)
            }
        }
        UiText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "#8A867E"
            size: 12
            text: "Or run in a terminal:  tandry connect claude"
        }
        RoundButton {
            Layout.alignment: Qt.AlignHCenter
            objectName: "claudeRestart"
            title: "Open the sign-in page again"
            size: "normal"
            display: "inverted"
            inkColor: "#FFFFFF"
            disabled: !screen.flow || screen.flow.busy
            action: () => screen.flow.start()
        }
    }
}
