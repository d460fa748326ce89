import QtQuick
import QtQuick.Layouts
import Tandry.Shell
import Tandry.Ui

// The program's root until the real screens arrive: who we are connected to and how many sessions we see.
Item {
    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        Image {
            source: "qrc:/tandry/icons/128x128.png"
            sourceSize.width: 96
            sourceSize.height: 96
            Layout.alignment: Qt.AlignHCenter
        }
        UiText {
            objectName: "productName"
            text: "Tandry"
            face: Typography.logo
            size: 32
            Layout.alignment: Qt.AlignHCenter
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignHCenter
            StatusDot {
                size: 8
                color: Theme.color("status." + RootStatus.statusColorKey)
                isPulsing: RootStatus.statusColorKey === "connecting" && !Theme.reducedMotion
            }
            UiText {
                objectName: "connectionStatus"
                text: RootStatus.connectionText
                size: 15
                color: Theme.colors.textSecondary
            }
        }
        UiText {
            objectName: "sessionCount"
            text: RootStatus.sessionCountText
            size: 15
            color: Theme.colors.textSecondary
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
