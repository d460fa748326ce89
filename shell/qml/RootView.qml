import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tandry.Shell

// The program's root until the real screens arrive: who we are connected to and how many sessions we see.
Pane {
    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        Image { source: "qrc:/tandry/icons/128x128.png"; Layout.alignment: Qt.AlignHCenter }
        Label { text: "Tandry"; font.pixelSize: 28; font.bold: true; Layout.alignment: Qt.AlignHCenter }
        Label {
            objectName: "connectionStatus"
            text: qsTr("Connection: %1").arg(RootStatus.connectionStatus)
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            objectName: "sessionCount"
            text: RootStatus.sessionCount === 1 ? qsTr("1 session") : qsTr("%1 sessions").arg(RootStatus.sessionCount)
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
