import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text

// The empty session list: in the sidebar a terminal icon and a hint (with "Start New Session" when a machine
// is online); on the phone sessions tab "Ready to code?" and the commands that start the companion.
Item {
    id: empty

    property var client: null
    property bool wide: true
    property bool anyMachineOnline: false
    // The command that installs the companion on the user's computer.
    property string installCommand: "$ npm install -g tandry"

    objectName: "emptySessions"

    ColumnLayout {
        visible: empty.wide
        anchors.centerIn: parent
        width: Math.min(empty.width - 48, 320)
        spacing: 12
        Icon { name: "ionicons/terminal-outline"; size: 64; color: Theme.colors.textSecondary; Layout.alignment: Qt.AlignHCenter }
        UiText {
            text: "No active sessions"
            face: Typography.defaultFace("semiBold")
            size: 17
            color: Theme.colors.text
            Layout.alignment: Qt.AlignHCenter
        }
        UiText {
            text: empty.anyMachineOnline ? "Start a new session on any of your connected machines."
                                         : "Open a new terminal on your computer to start session."
            size: 14
            color: Theme.colors.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Rectangle {
            visible: empty.anyMachineOnline
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            implicitWidth: startRow.implicitWidth + 32
            implicitHeight: 40
            radius: 12
            color: Theme.colors.button.primary.background
            Row {
                id: startRow
                anchors.centerIn: parent
                spacing: 6
                Icon { name: "ionicons/add"; size: 18; color: Theme.colors.button.primary.tint; anchors.verticalCenter: parent.verticalCenter }
                UiText { text: "Start New Session"; size: 15; color: Theme.colors.button.primary.tint; anchors.verticalCenter: parent.verticalCenter }
            }
            PressArea { objectName: "emptyNewSession"; name: "Start New Session"; radius: 12; onActivated: empty.client.navigator.push("/new") }
        }
    }

    ColumnLayout {
        visible: !empty.wide
        anchors.centerIn: parent
        width: Math.min(empty.width - 48, 420)
        spacing: 20
        UiText {
            text: Translations.t("components.emptyMainScreen.readyToCode")
            face: Typography.defaultFace("semiBold")
            size: 24
            color: Theme.colors.text
            Layout.alignment: Qt.AlignHCenter
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: commands.implicitHeight + 40
            radius: 8
            color: Theme.colors.surfaceHighest
            border.width: 1
            border.color: Theme.colors.divider
            Column {
                id: commands
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 20 }
                spacing: 6
                UiText { text: empty.installCommand; face: Typography.mono; size: 14; color: Theme.colors.status.connected }
                UiText { text: "$ tandry"; face: Typography.mono; size: 14; color: Theme.colors.status.connected }
            }
        }
    }
}
