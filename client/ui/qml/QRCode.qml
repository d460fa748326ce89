import QtQuick
import Tandry.Ui

// A QR code `size` wide with a two-module quiet zone and rounded modules.
QRCodeCanvas {
    property int size: 200

    width: size
    height: size
    errorCorrectionLevel: "medium"
    foregroundColor: "#000000"
    backgroundColor: "#FFFFFF"
}
