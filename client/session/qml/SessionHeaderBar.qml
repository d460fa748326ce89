import QtQuick
import QtQuick.Layouts
import Tandry.Ui

// The session screen's header: back arrow, the session's name and path, and its avatar (in colour only while
// the session is online), which opens the session's info.
Rectangle {
    id: bar

    property string title
    property string subtitle
    property string avatarId
    property string flavor
    property bool online: false
    property bool connected: true
    property bool canGoBack: true
    signal backPressed()
    signal avatarPressed()

    implicitHeight: Typography.headerHeight
    color: Theme.colors.header.background
    z: 2

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.bottom }
        height: 1
        color: Theme.colors.divider
        opacity: 0.7
    }

    RowLayout {
        anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: Math.min(parent.width, Typography.headerMaxWidth) - 32
        spacing: 12

        IconButton {
            objectName: "sessionBack"
            visible: bar.canGoBack
            Layout.preferredWidth: 28
            Layout.preferredHeight: 32
            icon: "ionicons/chevron-back"
            iconSize: 22
            name: "Back"
            hitSlop: 8
            onClicked: bar.backPressed()
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 1
            opacity: bar.connected ? 1 : 0.6

            UiText {
                objectName: "sessionTitle"
                Layout.fillWidth: true
                text: bar.title
                size: 16
                weight: Font.DemiBold
                color: Theme.colors.header.tint
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            UiText {
                objectName: "sessionSubtitle"
                visible: bar.subtitle !== ""
                Layout.fillWidth: true
                text: bar.subtitle
                size: 12
                opacity: 0.7
                color: Theme.colors.header.tint
                maximumLineCount: 1
                elide: Text.ElideMiddle
            }
        }

        Item {
            visible: bar.avatarId !== ""
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            SessionAvatar {
                objectName: "sessionAvatar"
                anchors.fill: parent
                size: 32
                sessionFlavor: bar.flavor || ""
                dimmed: !bar.online
            }
            Rectangle {
                // The presence mark: green while online.
                visible: bar.online
                width: 9; height: 9; radius: 4.5
                anchors { right: parent.right; bottom: parent.bottom }
                color: "#34C759"
                border.width: 1.5
                border.color: Theme.colors.header.background
            }
            PressArea { objectName: "sessionAvatarPress"; name: "Session info"; tip: true; radius: 16; onActivated: bar.avatarPressed() }
        }
    }
}
