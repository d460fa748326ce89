import QtQuick
import QtQuick.Layouts
import Tandry.Ui

// "Connect <name>" with the terminal command that does it.
Rectangle {
    id: panel

    property var routeParams: ({})
    property var client: null
    property string name
    property string command

    color: Theme.colors.groupped.background

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 12
        UiText { Layout.alignment: Qt.AlignHCenter; text: "Connect " + panel.name; size: 20; weight: Font.DemiBold }
        UiText { Layout.alignment: Qt.AlignHCenter; text: "Run the following command in your terminal:"; color: Theme.colors.textSecondary }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.max(280, commandRow.implicitWidth + 32)
            implicitHeight: commandRow.implicitHeight + 24
            radius: 8
            color: "#1e1e1e"
            Row {
                id: commandRow
                anchors.centerIn: parent
                UiText { text: "$ "; color: "#4ec94e"; face: Typography.mono; size: 14 }
                SelectableText { objectName: "terminalCommand"; text: panel.command; color: "#f0f0f0"; face: Typography.mono; size: 14 }
            }
        }
    }
}
