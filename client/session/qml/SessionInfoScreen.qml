import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Text
import Tandry.Session

// A session's identity, state, metadata and agent state; sharing it, leaving it, ending or deleting it
// (/session/<id>/info).
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: info
    // Where the screen goes, for hosts without a navigator.
    signal openRequested(string route)
    signal backRequested(int count)

    color: Theme.colors.groupped.background

    SessionInfoModel {
        id: info
        sync: screen.client ? screen.client.sync : null
        sessionId: screen.routeParams.id || ""
        onDialogRequested: (dialog) => screen.showDialog(dialog)
        onOpenRequested: (route) => {
            if (screen.client && screen.client.navigator)
                screen.client.navigator.push(route)
            screen.openRequested(route)
        }
        onBackRequested: (count) => {
            if (screen.client && screen.client.navigator)
                for (let i = 0; i < count; ++i)
                    screen.client.navigator.back()
            screen.backRequested(count)
        }
    }

    function showDialog(dialog) {
        const buttons = (dialog.buttons || []).map(b => ({
            text: b.text,
            style: b.style,
            onPress: () => { if (b.action) info.answer(b.action) }
        }))
        Modal.alert(dialog.title, dialog.message, buttons)
    }

    SessionInfoNotice {
        objectName: "loadingNotice"
        visible: info.state === "loading"
        icon: "ionicons/hourglass-outline"
        title: Translations.t("common.loading")
    }

    SessionInfoNotice {
        objectName: "deletedNotice"
        visible: info.state === "deleted"
        icon: "ionicons/trash-outline"
        title: Translations.t("errors.sessionDeleted")
        detail: Translations.t("errors.sessionDeletedDescription")
    }

    Flickable {
        id: flick
        objectName: "infoList"
        visible: info.state === "ready"
        anchors.fill: parent
        contentWidth: width
        contentHeight: body.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        QQC.ScrollBar.vertical: QQC.ScrollBar {}

        Column {
            id: body
            width: flick.width
            topPadding: 16

            Rectangle {
                id: headCard
                objectName: "headCard"
                width: Math.min(body.width, Typography.maxWidth) - 32
                anchors.horizontalCenter: parent.horizontalCenter
                height: headColumn.implicitHeight + 40
                radius: 12
                color: Theme.colors.surface
                border.width: 0.5
                border.color: Qt.rgba(0, 0, 0, Theme.dark ? 0.3 : 0.06)

                Column {
                    id: headColumn
                    y: 20
                    width: parent.width - 32
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 10

                    SessionAvatar {
                        objectName: "sessionInfoAvatar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        size: 80
                        sessionFlavor: info.head.flavor || ""
                        dimmed: !info.head.connected
                    }
                    UiText {
                        objectName: "sessionName"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: info.head.name || ""
                        textFormat: Text.PlainText
                        face: Typography.header
                        size: 20
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 6
                        StatusDot {
                            anchors.verticalCenter: parent.verticalCenter
                            size: 10
                            color: info.head.statusDotColor || "#999999"
                            isPulsing: !!info.head.isPulsing
                        }
                        UiText {
                            objectName: "statusText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: info.head.statusText || ""
                            textFormat: Text.PlainText
                            size: 15
                            weight: Font.Medium
                            color: info.head.statusColor || Theme.colors.textSecondary
                        }
                    }
                }
            }

            Repeater {
                model: info.groups
                delegate: ItemGroup {
                    id: group
                    required property var modelData
                    objectName: "group_" + modelData.key
                    width: body.width
                    title: modelData.title
                    footer: modelData.footer
                    Repeater {
                        model: group.modelData.rows
                        delegate: SessionInfoRow {
                            required property var modelData
                            required property int index
                            entry: modelData
                            showDivider: index < group.modelData.rows.length - 1
                            onActivated: (key) => info.press(key)
                        }
                    }
                }
            }
        }
    }
}
