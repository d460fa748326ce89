import QtQuick
import QtTest
import Tandry.Ui

// Status animations step a few times a second and stand still wherever nobody can see them move.
Item {
    id: root
    width: 400
    height: 400

    property int frames: 0
    Connections {
        target: root.Window.window
        function onFrameSwapped() { ++root.frames }
    }

    Component { id: dotComponent; StatusDot { isPulsing: true; size: 8 } }
    Component { id: orbComponent; ThinkingOrb { orbState: "working"; size: 64 } }
    Component { id: fieldComponent; MultiTextInput { width: 200 } }
    Component {
        id: scrolledAway
        Flickable {
            width: 200; height: 100
            clip: true
            contentHeight: 1000
            contentY: 500
            property alias dot: inner
            StatusDot { id: inner; y: 20; isPulsing: true }
        }
    }

    TestCase {
        name: "Motion"
        when: windowShown

        function cleanup() {
            Theme.reducedMotion = false
            if (root.Window.window.visibility === Window.Minimized)
                root.Window.window.showNormal()
        }

        // One whole pulse (every step, back to rest) takes a handful of frames, not one per display frame.
        function test_a_pulse_cycle_draws_a_few_frames() {
            const dot = createTemporaryObject(dotComponent, root)
            tryVerify(() => dot.pulsing, 2000)
            const seen = new Set()
            const watch = () => seen.add(dot.opacity)
            dot.opacityChanged.connect(watch)
            tryVerify(() => dot.opacity === 1 && seen.size >= 5, 8000)
            seen.clear()
            const before = root.frames
            tryVerify(() => dot.opacity === 1 && seen.size >= 5, 8000)
            dot.opacityChanged.disconnect(watch)
            verify(root.frames - before <= 16, "frames in one pulse: " + (root.frames - before))
        }

        function test_a_dot_stands_still_under_reduced_motion_and_when_not_pulsing() {
            const dot = createTemporaryObject(dotComponent, root)
            tryVerify(() => dot.pulsing, 2000)
            Theme.reducedMotion = true
            verify(!dot.pulsing)
            compare(dot.opacity, 1)
            Theme.reducedMotion = false
            tryVerify(() => dot.pulsing, 2000)
            dot.isPulsing = false
            verify(!dot.pulsing)
            compare(dot.opacity, 1)
        }

        function test_a_dot_scrolled_out_of_view_stands_still_until_back() {
            const box = createTemporaryObject(scrolledAway, root)
            waitForRendering(box)
            verify(!box.dot.pulsing)
            box.contentY = 0
            tryVerify(() => box.dot.pulsing, 2000)
        }

        // A focused field's caret blinks, a frame a blink, except in a minimised window (which a compositor
        // may keep on screen, and which stays focused): there it draws nothing.
        function test_a_caret_stands_still_in_a_minimised_window() {
            const field = createTemporaryObject(fieldComponent, root)
            field.focusField()
            tryVerify(() => field.textArea.activeFocus && field.textArea.cursorVisible, 2000)
            let before = root.frames
            wait(1200)
            verify(root.frames - before >= 1, "the caret never blinked")
            const window = root.Window.window
            window.showMinimized()
            tryVerify(() => window.visibility === Window.Minimized, 2000)
            verify(!field.textArea.cursorVisible)
            wait(100)
            before = root.frames
            wait(1200)
            compare(root.frames - before, 0)
            window.showNormal()
            tryVerify(() => field.textArea.cursorVisible, 2000)
        }

        // The orb moves at a modest rate of its own, not at the display's.
        function test_the_orb_draws_at_most_about_two_dozen_frames_a_second() {
            const orb = createTemporaryObject(orbComponent, root)
            tryVerify(() => orb.animating, 2000)
            const first = orb.framesDrawn
            const start = Date.now()
            tryVerify(() => orb.framesDrawn >= first + 24, 10000)
            verify(Date.now() - start >= 800, "24 frames in " + (Date.now() - start) + " ms")
        }
    }
}
