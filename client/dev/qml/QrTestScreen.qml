import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui

// The QR test (/dev/qr-test): the QR code component with custom data, sizes, error-correction levels,
// colours and long text.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property string title: "QR Code Test"

    color: Theme.colors.groupped.background

    component Example: Item {
        property alias code: code
        property string label
        width: 180
        height: code.height + 32
        QRCode { id: code; anchors.horizontalCenter: parent.horizontalCenter; qrData: "tandry://example" }
        UiText { anchors { top: code.bottom; topMargin: 6; horizontalCenter: parent.horizontalCenter } text: label; size: 12; color: Theme.colors.textSecondary }
    }

    ItemList {
        anchors.fill: parent
        ItemGroup {
            title: "Custom Data"
            Item {
                width: parent.width
                height: 300
                DemoTextField {
                    id: data
                    objectName: "qrData"
                    x: 16; y: 12
                    width: parent.width - 32
                    text: "https://tandry.app"
                    placeholderText: "Text to encode"
                    Accessible.name: "Text to encode"
                }
                QRCode { objectName: "customCode"; anchors { top: data.bottom; topMargin: 16; horizontalCenter: parent.horizontalCenter } size: 220; qrData: data.text }
            }
        }
        ItemGroup {
            title: "Sizes"
            Flow { x: 16; width: parent.width - 32; spacing: 12; padding: 12
                Example { code.size: 80; label: "80" }
                Example { code.size: 120; label: "120" }
                Example { code.size: 160; label: "160" }
            }
        }
        ItemGroup {
            title: "Error Correction"
            Flow { x: 16; width: parent.width - 32; spacing: 12; padding: 12
                Repeater { model: ["low", "medium", "quartile", "high"]; Example { required property string modelData; code.size: 120; code.errorCorrectionLevel: modelData; label: modelData } }
            }
        }
        ItemGroup {
            title: "Colours"
            Flow { x: 16; width: parent.width - 32; spacing: 12; padding: 12
                Example { code.size: 120; code.foregroundColor: "#007AFF"; label: "Blue" }
                Example { code.size: 120; code.foregroundColor: "#FFFFFF"; code.backgroundColor: "#000000"; label: "Inverted" }
            }
        }
        ItemGroup {
            title: "Long Text"
            Flow { x: 16; width: parent.width - 32; spacing: 12; padding: 12
                Example { code.size: 200; code.qrData: "Lorem ipsum dolor sit amet, consectetur adipiscing elit. ".repeat(8); label: "About 450 characters" }
            }
        }
    }
}
