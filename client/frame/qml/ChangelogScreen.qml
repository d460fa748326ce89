import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text

// "/changelog": the release notes carried with the program, newest first. Opening it marks them read.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property var changelog: client ? client.changelog : null
    readonly property var entries: changelog ? changelog.entries : []

    objectName: "changelogScreen"
    color: Theme.colors.surface

    Component.onCompleted: if (changelog) changelog.markAsRead()

    UiText {
        visible: screen.entries.length === 0
        anchors.centerIn: parent
        text: Translations.t("changelog.noEntriesAvailable")
        color: Theme.colors.textSecondary
        size: 15
    }

    ScrollView {
        anchors.fill: parent
        visible: screen.entries.length > 0
        contentWidth: availableWidth
        ColumnLayout {
            width: Math.min(parent.width, Typography.maxWidth) - 48
            x: (parent.width - width) / 2
            spacing: 32
            Item { implicitHeight: 8 }
            Repeater {
                model: screen.entries
                delegate: ColumnLayout {
                    required property var modelData
                    spacing: 6
                    Layout.fillWidth: true
                    UiText {
                        text: Translations.t("changelog.version", { version: modelData.version })
                        face: Typography.defaultFace("semiBold")
                        size: 20
                        color: Theme.colors.text
                    }
                    UiText { text: modelData.date; size: 14; color: Theme.colors.textSecondary }
                    UiText {
                        visible: modelData.summary !== ""
                        text: modelData.summary
                        size: 15
                        color: Theme.colors.textSecondary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        implicitHeight: changes.implicitHeight + 32
                        radius: 12
                        color: Theme.colors.surfaceHigh
                        Column {
                            id: changes
                            x: 16
                            y: 16
                            width: parent.width - 32
                            spacing: 4
                            Repeater {
                                model: modelData.changes
                                delegate: Row {
                                    required property string modelData
                                    spacing: 8
                                    UiText { text: "•"; size: 16; color: Theme.colors.textLink }
                                    UiText {
                                        text: modelData
                                        size: 16
                                        lineHeight: 24
                                        lineHeightMode: Text.FixedHeight
                                        color: Theme.colors.text
                                        wrapMode: Text.Wrap
                                        width: changes.width - 24
                                    }
                                }
                            }
                        }
                    }
                }
            }
            Item { implicitHeight: 40 }
        }
    }
}
