import QtQuick
import QtTest
import Tandry.Ui

// The spinner turns in a few steps a second and only where it can be seen turning.
Item {
    id: root
    width: 300
    height: 300

    property int frames: 0
    Connections {
        target: root.Window.window
        function onFrameSwapped() { ++root.frames }
    }

    Component { id: spinnerComponent; Spinner {} }

    TestCase {
        name: "Spinner"
        when: windowShown

        function cleanup() { Theme.reducedMotion = false }

        function test_one_turn_draws_a_few_frames() {
            const spinner = createTemporaryObject(spinnerComponent, root)
            tryVerify(() => spinner.turning, 2000)
            const arc = findChild(spinner, "spinnerArc")
            let turns = 0
            const watch = () => { if (arc.rotation === 0) ++turns }
            arc.rotationChanged.connect(watch)
            tryVerify(() => turns >= 1, 5000)
            const before = root.frames
            tryVerify(() => turns >= 2, 5000)
            arc.rotationChanged.disconnect(watch)
            verify(root.frames - before <= 16, "frames in one turn: " + (root.frames - before))
        }

        function test_it_stands_still_under_reduced_motion_and_when_hidden() {
            const spinner = createTemporaryObject(spinnerComponent, root)
            tryVerify(() => spinner.turning, 2000)
            Theme.reducedMotion = true
            verify(!spinner.turning)
            Theme.reducedMotion = false
            tryVerify(() => spinner.turning, 2000)
            spinner.visible = false
            verify(!spinner.turning)
        }

        // A hidden spinner, as most wait in buttons and rows, makes no arc and no clock until it shows.
        function test_a_hidden_spinner_makes_its_arc_only_when_shown() {
            const spinner = createTemporaryObject(spinnerComponent, root, { visible: false })
            verify(findChild(spinner, "spinnerArc") === null)
            verify(!spinner.turning)
            spinner.visible = true
            verify(findChild(spinner, "spinnerArc") !== null)
            tryVerify(() => spinner.turning, 2000)
        }
    }
}
