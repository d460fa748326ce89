import QtQuick

// A small dot; while pulsing its opacity runs 1 -> 0.3 -> 1 every two seconds.
Rectangle {
    id: dot

    property bool isPulsing: false
    property int size: 6

    width: size
    height: size
    radius: size / 2
    color: "#999999"

    SequentialAnimation on opacity {
        running: dot.isPulsing
        loops: Animation.Infinite
        NumberAnimation { to: 0.3; duration: 1000 }
        NumberAnimation { to: 1; duration: 1000 }
    }
    NumberAnimation on opacity { running: !dot.isPulsing && dot.opacity < 1; to: 1; duration: 200 }
}
