import QtQuick
import QtQuick.Layouts
import Tandry.Ui

// A session without messages: its machine, path and age.
Item {
    id: empty

    property string machineIcon: "chip"
    property string host
    property string path
    property string createdText

    readonly property var icons: ({ laptop: "ionicons/laptop-outline", desktop: "ionicons/desktop-outline",
                                    terminal: "ionicons/terminal-outline", chip: "ionicons/hardware-chip-outline" })

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 96, 420)
        spacing: 6

        Icon {
            objectName: "emptyMachineIcon"
            property string kind: empty.machineIcon
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 72
            Layout.preferredHeight: 72
            Layout.bottomMargin: 10
            name: empty.icons[empty.machineIcon] || empty.icons.chip
            size: 72
            color: Theme.colors.textSecondary
        }
        UiText {
            visible: empty.host !== ""
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: empty.host
            size: 18
            weight: Font.DemiBold
            color: Theme.colors.text
            elide: Text.ElideRight
        }
        UiText {
            visible: empty.path !== ""
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: empty.path
            size: 14
            color: Theme.colors.textSecondary
            elide: Text.ElideMiddle
        }
        UiText {
            Layout.fillWidth: true
            Layout.topMargin: 14
            horizontalAlignment: Text.AlignHCenter
            text: "No messages yet"
            size: 20
            color: Theme.colors.text
        }
        UiText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: empty.createdText
            size: 14
            color: Theme.colors.textSecondary
        }
    }
}
