import QtQuick
import Tandry.Ui

// A small dot; while pulsing its opacity runs 1 -> 0.3 -> 1 every two seconds, in four steps a second: a
// status needs no more, and each step redraws only the dot. It rests at full opacity off screen, in a hidden
// window and under reduced motion.
Rectangle {
    id: dot

    property bool isPulsing: false
    property int size: 6
    readonly property bool pulsing: pulse.ticking

    width: size
    height: size
    radius: size / 2
    color: "#999999"
    opacity: [1, 0.8, 0.6, 0.4, 0.3, 0.4, 0.6, 0.8][pulse.step]

    MotionTicker {
        id: pulse
        running: dot.isPulsing
        reducedMotion: Theme.reducedMotion
        interval: 250
        steps: 8
    }
}
