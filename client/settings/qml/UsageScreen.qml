import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Settings

// Usage (/settings/usage): the period's totals, a chart of the last 30 rows and the top five models.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: usage
    readonly property alias list: list
    readonly property string title: tr("settings.usage", "Usage")

    color: Theme.colors.groupped.background

    function tr(key, fallback, params) {
        const text = params === undefined ? Translations.t(key) : Translations.t(key, params)
        return text && text !== key ? text : (fallback === undefined ? key : fallback)
    }

    UsageModel {
        id: usage
        sync: screen.client && screen.client.sync ? screen.client.sync : null
    }

    component Choice: Rectangle {
        id: choice
        property string text
        property bool active: false
        signal chosen()
        implicitWidth: label.implicitWidth + 28
        implicitHeight: 34
        radius: 17
        color: active ? "#007AFF" : Theme.colors.surface
        border.width: active ? 0 : 1
        border.color: Theme.colors.divider
        activeFocusOnTab: true
        Accessible.role: Accessible.RadioButton
        Accessible.name: text
        Accessible.checked: active
        Keys.onReturnPressed: chosen()
        Keys.onEnterPressed: chosen()
        Keys.onSpacePressed: chosen()
        UiText { id: label; anchors.centerIn: parent; text: choice.text; size: 14; weight: Font.Medium; color: choice.active ? "white" : Theme.colors.text }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: choice.chosen() }
        FocusRing { radius: 19 }
    }

    ItemList {
        id: list
        anchors.fill: parent

        Column {
            width: Math.min(parent.width, Typography.maxWidth) - 32
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 16
            spacing: 16

            Row {
                spacing: 8
                Repeater {
                    model: [ { id: "today", key: "usage.today" }, { id: "7days", key: "usage.last7Days" }, { id: "30days", key: "usage.last30Days" } ]
                    Choice {
                        required property var modelData
                        objectName: "period:" + modelData.id
                        text: screen.tr(modelData.key)
                        active: usage.period === modelData.id
                        onChosen: usage.period = modelData.id
                    }
                }
            }

            UiText {
                objectName: "notAuthenticated"
                visible: !usage.authenticated
                text: "Not authenticated"
                color: Theme.colors.textSecondary
            }

            Spinner {
                objectName: "usageSpinner"
                visible: usage.authenticated && usage.loading
                width: 48; height: 48
                anchors.horizontalCenter: parent.horizontalCenter
            }

            Row {
                objectName: "usageError"
                visible: usage.authenticated && !usage.loading && usage.error !== ""
                spacing: 8
                Icon { name: "ionicons/alert-circle-outline"; size: 24; color: Theme.colors.textDestructive }
                UiText { text: usage.error; color: Theme.colors.textSecondary; anchors.verticalCenter: parent.verticalCenter }
            }

            Rectangle {
                objectName: "totalsCard"
                visible: usage.authenticated && !usage.loading && usage.error === ""
                width: parent.width
                height: 96
                radius: 12
                color: Theme.colors.surface
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    Repeater {
                        model: [ { key: "usage.totalTokens", value: usage.totalTokensText }, { key: "usage.totalCost", value: usage.totalCostText } ]
                        Column {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 4
                            UiText { text: screen.tr(modelData.key); size: 13; color: Theme.colors.textSecondary }
                            UiText { text: modelData.value; size: 26; weight: Font.DemiBold }
                        }
                    }
                }
            }

            Rectangle {
                visible: usage.authenticated && !usage.loading && usage.error === ""
                width: parent.width
                height: chartColumn.implicitHeight + 32
                radius: 12
                color: Theme.colors.surface
                Column {
                    id: chartColumn
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                    spacing: 12
                    RowLayout {
                        width: parent.width
                        visible: usage.hasRows
                        UiText { Layout.fillWidth: true; text: screen.tr("usage.usageOverTime"); size: 16; weight: Font.DemiBold; elide: Text.ElideRight }
                        Choice { objectName: "mode:tokens"; text: screen.tr("usage.tokens"); active: usage.chartMode === "tokens"; onChosen: usage.chartMode = "tokens" }
                        Choice { objectName: "mode:cost"; text: screen.tr("usage.cost"); active: usage.chartMode === "cost"; onChosen: usage.chartMode = "cost" }
                    }
                    UiText {
                        objectName: "noUsage"
                        visible: !usage.hasRows
                        text: "No usage data available"
                        color: Theme.colors.textSecondary
                    }
                    Flickable {
                        objectName: "usageChart"
                        visible: usage.hasRows
                        width: parent.width
                        height: 16 + 180 + 60
                        contentWidth: bars.implicitWidth
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        QQC.ScrollBar.horizontal: QQC.ScrollBar { policy: QQC.ScrollBar.AsNeeded }
                        Row {
                            id: bars
                            spacing: 4
                            Repeater {
                                model: usage.bars
                                Item {
                                    required property var modelData
                                    width: 40
                                    height: 256
                                    UiText {
                                        visible: modelData.valueText !== ""
                                        anchors { horizontalCenter: bar.horizontalCenter; bottom: bar.top; bottomMargin: 2 }
                                        text: modelData.valueText
                                        size: 10
                                        color: Theme.colors.textSecondary
                                    }
                                    Rectangle {
                                        id: bar
                                        width: 28
                                        x: 6
                                        height: modelData.height
                                        y: 16 + 180 - height // room above for the largest bar's value
                                        radius: 4
                                        color: usage.chartMode === "cost" ? "#FF9500" : "#007AFF"
                                    }
                                    UiText {
                                        text: modelData.label
                                        size: 10
                                        color: Theme.colors.textSecondary
                                        rotation: -45
                                        transformOrigin: Item.TopRight
                                        x: 34 - width
                                        y: 204
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "byModel"
                visible: usage.authenticated && !usage.loading && usage.error === "" && usage.byModel.length > 0
                width: parent.width
                height: modelColumn.implicitHeight + 32
                radius: 12
                color: Theme.colors.surface
                Column {
                    id: modelColumn
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                    spacing: 12
                    UiText { text: screen.tr("usage.byModel"); size: 16; weight: Font.DemiBold }
                    Repeater {
                        model: usage.byModel
                        Column {
                            required property var modelData
                            width: parent.width
                            spacing: 4
                            RowLayout {
                                width: parent.width
                                UiText { Layout.fillWidth: true; text: modelData.model; size: 14; elide: Text.ElideRight }
                                UiText { text: modelData.tokensText; size: 14; color: Theme.colors.textSecondary }
                            }
                            Rectangle {
                                width: parent.width
                                height: 8
                                radius: 4
                                color: Theme.colors.divider
                                Rectangle { width: parent.width * modelData.ratio; height: 8; radius: 4; color: "#007AFF" }
                            }
                        }
                    }
                }
            }
        }
    }
}
