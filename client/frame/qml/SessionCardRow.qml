import QtQuick
import QtQuick.Layouts
import Tandry.Ui

// One session in a card: avatar, name, and its status line with the draft and task badges. Rows of one card sit
// 1 point apart; the card's first row rounds its top corners, its last its bottom ones.
Item {
    id: row

    property var list: null
    property var rowData: ({})
    readonly property var d: rowData || ({})
    property bool full: true
    property bool compact: false
    readonly property int radius: full ? 16 : 12
    readonly property int sideMargin: full ? 12 : 16
    readonly property bool roundedTop: d.roundedTop === true
    readonly property bool roundedBottom: d.roundedBottom === true

    objectName: "sessionRow:" + (d.sessionId || "")
    implicitHeight: (d.showMachine ? machineLabel.implicitHeight + 10 : 0) + (compact ? Math.max(50, body.implicitHeight + 20) : 88)
                    + (roundedBottom ? 12 : 1)
    Accessible.role: Accessible.Button
    Accessible.name: d.name || ""

    // The card background: corners rounded only where the card begins or ends. A card holding several
    // machines names each machine above its first row, inside the card.
    Item {
        id: card
        x: row.sideMargin
        width: row.width - 2 * row.sideMargin
        height: row.implicitHeight - (row.roundedBottom ? 12 : 1)
        clip: true
        Rectangle {
            y: row.roundedTop ? 0 : -row.radius
            width: parent.width
            height: parent.height + (row.roundedTop ? 0 : row.radius) + (row.roundedBottom ? 0 : row.radius)
            radius: row.radius
            color: row.d.selected ? Theme.colors.surfaceSelected
                   : (mouse.containsMouse ? Theme.colors.surfaceHigh : Theme.colors.surface)
        }

        UiText {
            id: machineLabel
            visible: row.d.showMachine === true
            x: 16
            y: 10
            z: 1
            text: row.d.machineName || ""
            size: 12
            face: Typography.defaultFace("semiBold")
            color: Theme.colors.textSecondary
        }

        RowLayout {
            id: body
            anchors.fill: parent
            anchors.topMargin: machineLabel.visible ? machineLabel.implicitHeight + 10 : 0
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: row.compact ? 10 : 16

            Item {
                visible: !row.compact
                implicitWidth: 48
                implicitHeight: 48
                Layout.alignment: Qt.AlignVCenter
                SessionAvatar { size: 48; sessionFlavor: row.d.flavor || "" }
                // Marks most rows lack are made only where they show: a start draws a screenful of rows.
                Loader {
                    active: !row.full && row.d.hasDraft === true
                    visible: active
                    anchors { right: parent.right; bottom: parent.bottom }
                    sourceComponent: Rectangle {
                        width: 18; height: 18; radius: 9
                        color: Theme.colors.surfaceHighest
                        Icon { anchors.centerIn: parent; name: "ionicons/pencil"; size: 11; color: Theme.colors.textSecondary }
                    }
                }
            }

            // Compact rows: one leading mark by state.
            Loader {
                active: row.compact
                visible: active
                Layout.alignment: Qt.AlignVCenter
                sourceComponent: Item {
                    implicitWidth: 14
                    implicitHeight: 14
                    Icon {
                        visible: row.d.state === "waiting" && row.d.hasDraft === true
                        name: "ionicons/pencil"; size: 14; color: Theme.colors.textSecondary
                    }
                    StatusDot {
                        anchors.centerIn: parent
                        visible: row.d.state === "permission_required" || row.d.state === "thinking"
                                 || (row.d.state === "waiting" && row.d.hasDraft !== true)
                        color: row.d.state === "waiting" ? Theme.colors.textSecondary : (row.d.statusDotColor || "#999999")
                        isPulsing: row.d.state !== "waiting" && row.d.isPulsing === true
                        size: 8
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 3
                UiText {
                    objectName: "sessionName"
                    text: row.d.name || ""
                    face: row.compact ? Typography.defaultFace() : Typography.defaultFace("semiBold")
                    size: 15
                    color: row.d.connected ? Theme.colors.text : Theme.colors.textSecondary
                    maximumLineCount: row.full ? 2 : 1
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                UiText {
                    visible: !row.full
                    text: row.d.subtitle || ""
                    size: 13
                    color: Theme.colors.textSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
                RowLayout {
                    visible: !row.compact
                    spacing: 6
                    Layout.fillWidth: true
                    StatusDot {
                        color: row.d.statusDotColor || "#999999"
                        isPulsing: row.d.isPulsing === true
                        Layout.alignment: Qt.AlignVCenter
                    }
                    UiText {
                        text: row.d.statusText || ""
                        size: 12
                        color: row.d.statusColor || Theme.colors.textSecondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Layout.fillWidth: true
                    }
                    Loader {
                        active: row.full && row.d.hasDraft === true
                        visible: active
                        sourceComponent: Rectangle {
                            implicitWidth: 20; implicitHeight: 18; radius: 5
                            color: Theme.colors.surfaceHighest
                            Icon { anchors.centerIn: parent; name: "ionicons/pencil"; size: 11; color: Theme.colors.textSecondary }
                        }
                    }
                    Loader {
                        active: row.full && (row.d.taskBadge || "") !== ""
                        visible: active
                        sourceComponent: Rectangle {
                            objectName: "taskBadge"
                            implicitWidth: taskRow.implicitWidth + 10; implicitHeight: 18; radius: 5
                            color: Theme.colors.surfaceHighest
                            Row {
                                id: taskRow
                                anchors.centerIn: parent
                                spacing: 3
                                Icon { name: "ionicons/bulb-outline"; size: 11; color: Theme.colors.textSecondary; anchors.verticalCenter: parent.verticalCenter }
                                UiText { text: row.d.taskBadge || ""; size: 11; color: Theme.colors.textSecondary; anchors.verticalCenter: parent.verticalCenter }
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            visible: row.full && !row.roundedBottom
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: row.compact ? 16 : 80 }
            height: 1
            color: Theme.colors.divider
            opacity: 0.6
        }

        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onPressed: if (row.list.wide) row.list.open(row.d.sessionId)
            onClicked: if (!row.list.wide) row.list.open(row.d.sessionId)
        }
    }
}
