import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Dialog {
    id: dialog
    required property string productName
    required property string version
    anchors.centerIn: parent
    modal: true
    width: 320
    padding: 24
    standardButtons: Dialog.Ok

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8
        Image { source: "qrc:/tandry/icons/128x128.png"; Layout.alignment: Qt.AlignHCenter; sourceSize.width: 64; sourceSize.height: 64 }
        Label { text: dialog.productName; font.pixelSize: 20; font.bold: true; Layout.alignment: Qt.AlignHCenter }
        Label { objectName: "aboutVersion"; text: qsTr("Version %1").arg(dialog.version); Layout.alignment: Qt.AlignHCenter }
    }
}
