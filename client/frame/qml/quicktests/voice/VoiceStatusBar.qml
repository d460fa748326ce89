import QtQuick

// Stands in for the voice module's status bar: the frame's tests check where the bar sits and what it is given.
Rectangle {
    property string variant
    property var client: null

    objectName: "voiceBar"
    implicitHeight: variant === "full" ? 32 : 28
    color: "#34C759"
}
