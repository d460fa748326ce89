import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Dialogs
import QtQuick.Layouts
import QtMultimedia
import Tandry.Ui
import Tandry.Account

// Reads the QR code of a link for `approval`: live from the camera where there is one, or from a picture
// (chosen, or dropped here). Codes of another kind are ignored.
ColumnLayout {
    id: panel

    required property LinkApproval approval
    property string note

    spacing: 12

    CodeScanner {
        id: scanner
        videoSink: preview.videoSink
        onCodeFound: (code) => {
            if (panel.approval.offerScannedCode(code))
                scanner.stop()
        }
        onCameraFailed: panel.approval.reportNoCamera()
    }

    function startCamera() {
        note = ""
        if (!scanner.cameraAvailable || !scanner.start())
            approval.reportNoCamera()
    }

    function readFile(url) {
        const code = scanner.readImageFile(url)
        if (code === "")
            note = "No QR code was found in this picture."
        else if (!code.startsWith(approval.prefix))
            note = "This QR code is not a link for this screen."
        else
            note = ""
    }

    Component.onDestruction: scanner.stop()

    Rectangle {
        objectName: "scanArea"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 280
        Layout.preferredHeight: 220
        radius: 12
        color: Theme.colors.surfaceHigh
        border.width: drop.containsDrag ? 2 : 1
        border.color: drop.containsDrag ? Theme.colors.textLink : Theme.colors.divider
        clip: true

        VideoOutput {
            id: preview
            anchors.fill: parent
            visible: scanner.active
            fillMode: VideoOutput.PreserveAspectCrop
        }
        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 32
            visible: !scanner.active
            spacing: 8
            Icon { name: "ionicons/qr-code-outline"; size: 40; color: Theme.colors.textSecondary; Layout.alignment: Qt.AlignHCenter }
            UiText {
                Layout.fillWidth: true
                text: "Drop a picture of the QR code here"
                size: 14
                color: Theme.colors.textSecondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
        DropArea {
            id: drop
            anchors.fill: parent
            keys: ["text/uri-list"]
            onDropped: (event) => {
                if (event.hasUrls && event.urls.length > 0) {
                    panel.readFile(event.urls[0])
                    event.accept()
                }
            }
        }
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 12
        RoundButton {
            objectName: "scanWithCamera"
            title: scanner.active ? "Stop Camera" : "Scan with Camera"
            size: "normal"
            onPressed: scanner.active ? scanner.stop() : panel.startCamera()
        }
        RoundButton {
            objectName: "scanImageFile"
            title: "Read QR Code from Image"
            size: "normal"
            display: "inverted"
            onPressed: pictureDialog.open()
        }
    }

    UiText {
        objectName: "scanNote"
        visible: text !== ""
        Layout.fillWidth: true
        text: panel.note
        size: 14
        color: Theme.colors.textSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    FileDialog {
        id: pictureDialog
        title: "Read QR Code from Image"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)", "All files (*)"]
        onAccepted: panel.readFile(selectedFile)
    }
}
