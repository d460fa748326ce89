import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Text
import Tandry.Session

// Opens a share link: checks it, shows who shared what, and joins (/session/join).
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: join
    // Where the screen goes, for hosts without a navigator.
    signal replaceRequested(string route)
    signal backRequested()

    color: Theme.colors.groupped.background

    JoinSessionModel {
        id: join
        sync: screen.client ? screen.client.sync : null
        routeParams: screen.routeParams
        cleansAddress: !!(screen.client && screen.client.navigator)
        onReplaceRequested: (route) => {
            if (screen.client && screen.client.navigator)
                screen.client.navigator.replace(route)
            screen.replaceRequested(route)
        }
        onDialogRequested: (dialog) => Modal.alert(dialog.title, dialog.message)
    }
    Component.onCompleted: join.start()

    function cancel() {
        if (join.busy)
            return
        if (client && client.navigator)
            client.navigator.back()
        backRequested()
    }

    Column {
        objectName: "checking"
        visible: join.state === "checking"
        anchors.centerIn: parent
        spacing: 12
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            color: Theme.colors.textSecondary
        }
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Translations.t("sessionShare.checkingLink")
            size: 15
            color: Theme.colors.textSecondary
        }
    }

    SessionInfoNotice {
        objectName: "invalidNotice"
        visible: join.state === "invalid"
        icon: "ionicons/warning-outline"
        iconColor: "#FF3B30"
        title: Translations.t("sessionShare.invalidLink")
        titleColor: "#FF3B30"
        detail: join.errorText !== "" ? join.errorText : Translations.t("sessionShare.invalidLinkDescription")
    }

    Flickable {
        id: flick
        objectName: "preview"
        visible: join.state === "preview"
        anchors.fill: parent
        contentWidth: width
        contentHeight: previewColumn.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: previewColumn
            width: flick.width
            topPadding: 32
            spacing: 8

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "ionicons/people-outline"
                size: 48
                color: "#007AFF"
            }
            UiText {
                objectName: "joinTitle"
                width: Math.min(parent.width, Typography.maxWidth) - 48
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: Translations.t("sessionShare.joinTitle")
                face: Typography.header
                size: 20
                wrapMode: Text.Wrap
            }
            UiText {
                objectName: "joinDescription"
                width: Math.min(parent.width, Typography.maxWidth) - 48
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: join.description
                textFormat: Text.PlainText
                size: 15
                wrapMode: Text.Wrap
                color: Theme.colors.textSecondary
            }

            ItemGroup {
                width: parent.width
                title: Translations.t("sessionShare.details")
                SessionInfoRow {
                    objectName: "roleRow"
                    entry: ({ key: "role", title: Translations.t("sessionShare.yourRole"), detail: join.roleText,
                              icon: "ionicons/person-outline" })
                }
                SessionInfoRow {
                    entry: ({ key: "encryption", title: Translations.t("terminal.encryption"),
                              detail: Translations.t("terminal.endToEndEncrypted"),
                              icon: "ionicons/lock-closed-outline", iconColor: "#34C759" })
                    showDivider: false
                }
            }

            Column {
                width: Math.min(parent.width, Typography.maxWidth) - 56
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 20
                spacing: 12

                QQC.Button {
                    id: joinButton
                    objectName: "joinButton"
                    width: parent.width
                    height: 50
                    focus: true
                    enabled: !join.busy
                    onClicked: join.join()
                    Keys.onReturnPressed: join.join()
                    Keys.onEnterPressed: join.join()
                    contentItem: Item {
                        Row {
                            spacing: 8
                            anchors.centerIn: parent
                            Spinner {
                                visible: join.busy
                                width: 20
                                height: 20
                                color: Theme.colors.button.primary.tint
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            UiText {
                                objectName: "joinLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                text: join.busy ? Translations.t("sessionShare.joining") : Translations.t("sessionShare.join")
                                face: Typography.header
                                size: 17
                                color: Theme.colors.button.primary.tint
                            }
                        }
                    }
                    background: Rectangle {
                        radius: 12
                        color: Theme.colors.button.primary.background
                        opacity: joinButton.down ? 0.8 : 1
                        // On a dark background the (black) button keeps an edge.
                        border.width: joinButton.activeFocus ? 2 : Theme.dark ? 1 : 0
                        border.color: joinButton.activeFocus ? Theme.colors.textLink : Theme.colors.divider
                    }
                }
                QQC.Button {
                    id: cancelButton
                    objectName: "cancelButton"
                    width: parent.width
                    height: 50
                    enabled: !join.busy
                    onClicked: screen.cancel()
                    Keys.onReturnPressed: screen.cancel()
                    contentItem: UiText {
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: Translations.t("common.cancel")
                        face: Typography.header
                        size: 17
                        color: Theme.colors.text
                        opacity: cancelButton.enabled ? 1 : 0.5
                    }
                    background: Rectangle {
                        radius: 12
                        color: cancelButton.down ? Theme.colors.surfacePressed : Theme.colors.surface
                        border.width: cancelButton.activeFocus ? 2 : 0.5
                        border.color: cancelButton.activeFocus ? Theme.colors.textLink : Theme.colors.divider
                    }
                }
            }

            // Below the buttons, as a group's footer would sit.
            UiText {
                objectName: "joinFooter"
                width: Math.min(parent.width, Typography.maxWidth) - 56
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 4
                text: Translations.t("sessionShare.joinFooter")
                size: 14
                wrapMode: Text.Wrap
                color: Theme.colors.groupped.sectionTitle
            }
        }
    }
    Keys.onEscapePressed: cancel()
}
