import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Account

// "Server Configuration": another server's address, accepted only when its root page says it is one; a change
// signs this account out, so that its token never goes to the other server.
Item {
    id: screen

    property var client: null
    property var routeParams: ({})
    readonly property string title: Translations.t("server.serverConfiguration")
    readonly property var door: client ? client.account : null
    readonly property string customUrl: door ? door.customServerUrl : ""
    property alias address: input.text

    objectName: "serverScreen"

    ServerForm {
        id: form
        objectName: "serverForm"
        door: screen.door
        onBlank: Modal.alert(Translations.t("common.error"), Translations.t("server.enterServerUrl"))
        onAccepted: (url) => screen.confirmChange(url)
    }

    // Signed in, a change of server is a sign-out: the question also says that it deletes this device's copy
    // of the secret key, and what would be lost with the account's local documents.
    function signOutNotes(changing) {
        if (!changing || !client || !door || door.signedIn !== true)
            return ""
        const loss = typeof client.signOutWarning === "function" ? client.signOutWarning() : ""
        return "\n\n" + Translations.t("signOut.secretKeyWarning") + (loss !== "" ? "\n\n" + loss : "")
    }

    // The address in use saved again changes nothing and asks nothing.
    function confirmChange(url) {
        if (door && !door.changesServer(url))
            return
        Modal.confirm(Translations.t("server.changeServer"),
                      Translations.t("server.continueWithServer") + signOutNotes(true),
                      { confirmText: Translations.t("common.continue"), destructive: true },
                      (ok) => { if (ok && screen.client) screen.client.changeServer(url) })
    }

    function resetToDefault() {
        Modal.confirm(Translations.t("server.resetToDefault"), Translations.t("server.resetServerDefault") + signOutNotes(screen.customUrl !== ""),
                      { confirmText: Translations.t("common.reset"), destructive: true },
                      (ok) => {
                          if (!ok)
                              return
                          input.text = ""
                          form.clearError()
                          if (screen.customUrl !== "" && screen.client)
                              screen.client.changeServer("")
                      })
    }

    ItemList {
        anchors.fill: parent

        ItemGroup {
            footer: Translations.t("server.advancedFeatureFooter")

            ColumnLayout {
                width: parent.width
                spacing: 8

                UiText {
                    Layout.topMargin: 12
                    Layout.leftMargin: 16
                    text: Translations.t("server.customServerUrlLabel").toUpperCase()
                    size: 12
                    color: Theme.colors.textSecondary
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.preferredHeight: 44
                    radius: 8
                    color: Theme.colors.input.background
                    border.width: 1
                    border.color: input.activeFocus ? Theme.colors.textLink : Theme.colors.divider
                    opacity: form.validating ? 0.6 : 1

                    QQC.TextField {
                        id: input
                        objectName: "serverInput"
                        anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
                        focus: true
                        text: screen.customUrl
                        readOnly: form.validating
                        placeholderText: Translations.t("common.urlPlaceholder")
                        placeholderTextColor: Theme.colors.input.placeholder
                        color: Theme.colors.input.text
                        font: Typography.font(Typography.mono, 15)
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        background: null
                        selectByMouse: true
                        Accessible.name: Translations.t("server.customServerUrlLabel")
                        onTextEdited: form.clearError()
                        onAccepted: form.submit(text)
                    }
                }
                UiText {
                    objectName: "serverError"
                    visible: text !== ""
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    text: form.errorText !== "" ? form.errorText : (form.errorKey !== "" ? Translations.t(form.errorKey) : "")
                    size: 14
                    color: Theme.colors.textDestructive
                    wrapMode: Text.Wrap
                }
                UiText {
                    visible: form.validating
                    Layout.leftMargin: 16
                    text: Translations.t("server.validatingServer")
                    size: 14
                    color: Theme.colors.textSecondary
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.bottomMargin: 12
                    spacing: 12
                    RoundButton {
                        objectName: "resetServer"
                        Layout.fillWidth: true
                        title: Translations.t("server.resetToDefault")
                        size: "normal"
                        display: "inverted"
                        disabled: form.validating
                        onPressed: screen.resetToDefault()
                    }
                    RoundButton {
                        objectName: "saveServer"
                        Layout.fillWidth: true
                        title: form.validating ? Translations.t("server.validating") : Translations.t("common.save")
                        size: "normal"
                        loading: form.validating
                        onPressed: form.submit(input.text)
                    }
                }
                UiText {
                    objectName: "customServerLine"
                    visible: screen.customUrl !== ""
                    Layout.leftMargin: 16
                    Layout.bottomMargin: 12
                    text: Translations.t("server.currentlyUsingCustomServer")
                    size: 13
                    color: Theme.colors.textSecondary
                }
            }
        }
    }
}
