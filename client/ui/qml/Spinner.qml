import QtQuick
import Tandry.Ui

// A small turning arc: something is under way. It turns in eight steps a second, not every display frame,
// and stands still off screen, in a hidden window and under reduced motion.
Item {
    id: spinner

    property color color: Theme.colors.textSecondary
    property bool running: visible
    readonly property bool turning: turn.ticking

    implicitWidth: 20
    implicitHeight: 20

    // The arc is made only while the spinner shows: most spinners wait, hidden, in a button or a row for a
    // busy state that may never come.
    Loader {
        id: face
        anchors.fill: parent
        active: spinner.visible
        sourceComponent: Canvas {
            id: arc
            objectName: "spinnerArc"
            rotation: turn.step * 45
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const r = Math.min(width, height) / 2 - 2
                if (r <= 0)
                    return // collapsed to nothing: a negative radius is an error
                ctx.lineWidth = 2
                ctx.lineCap = "round"
                ctx.strokeStyle = Qt.rgba(spinner.color.r, spinner.color.g, spinner.color.b, 0.25)
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
                ctx.stroke()
                ctx.strokeStyle = spinner.color
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, r, -Math.PI / 2, Math.PI / 3)
                ctx.stroke()
            }
            Connections {
                target: spinner
                function onColorChanged() { arc.requestPaint() }
            }
        }
    }
    MotionTicker {
        id: turn
        running: spinner.running
        reducedMotion: Theme.reducedMotion
        interval: 125
        steps: 8
    }
}
