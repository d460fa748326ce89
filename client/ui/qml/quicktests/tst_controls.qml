import QtQuick
import QtTest
import Tandry.Ui

Item {
    id: root
    width: 400
    height: 400

    Component { id: buttonComponent; RoundButton { title: "Save" } }
    Component { id: switchComponent; Switch {} }
    Component { id: iconButtonComponent; IconButton { icon: "ionicons/add"; name: "Add a thing" } }
    SignalSpy { id: pressedSpy; signalName: "pressed" }
    Component { id: spyComponent; SignalSpy {} }

    TestCase {
        name: "Controls"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            Theme.applyThemeChoice("light", "default")
        }

        function test_button_press_by_click_and_keys() {
            const button = createTemporaryObject(buttonComponent, root)
            pressedSpy.target = button
            pressedSpy.clear()
            mouseClick(button)
            compare(pressedSpy.count, 1)
            button.forceActiveFocus()
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Space)
            compare(pressedSpy.count, 3)
        }

        // An icon button is reached by Tab, shows the focus ring and its name as a tooltip, and takes Return and
        // Space as a click.
        function test_icon_button_by_keyboard() {
            const before = createTemporaryObject(buttonComponent, root)
            const button = createTemporaryObject(iconButtonComponent, root, { x: 100, y: 100 })
            const clicks = createTemporaryObject(spyComponent, root, { target: button, signalName: "clicked" })
            const ring = findChild(button, "focusRing")
            verify(!ring.visible)
            before.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(button.activeFocus)
            verify(ring.visible)
            tryVerify(() => button.toolTip.visible)
            compare(button.toolTip.text, "Add a thing")
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Space)
            compare(clicks.count, 2)
            keyClick(Qt.Key_Tab)
            verify(!button.activeFocus)
            verify(!ring.visible)
            tryVerify(() => !button.toolTip.visible)
            mouseClick(button)
            compare(clicks.count, 3)
        }

        // A click puts the tooltip away while the pointer rests on the control; it comes back once the pointer
        // has left and returned. A control taken off screen takes its tooltip along.
        function test_tooltip_goes_on_a_click() {
            const button = createTemporaryObject(iconButtonComponent, root, { x: 100, y: 100 })
            mouseMove(button)
            tryVerify(() => button.toolTip.visible)
            mouseClick(button)
            tryVerify(() => !button.toolTip.visible)
            wait(button.toolTip.delay + 200)
            verify(!button.toolTip.visible)
            mouseMove(root, 5, 5)
            mouseMove(button)
            tryVerify(() => button.toolTip.visible)
            button.visible = false
            tryVerify(() => !button.toolTip.visible)
        }

        function test_icon_button_without_a_name_warns() {
            ignoreWarning(/IconButton ionicons\/add has no name/)
            createTemporaryObject(iconButtonComponent, root, { name: "" })
        }

        function test_button_sizes() {
            const button = createTemporaryObject(buttonComponent, root, { size: "small" })
            compare(button.height, 24)
            button.size = "normal"
            compare(button.height, 32)
            verify(button.width >= 64)
        }

        function test_disabled_button_ignores_presses() {
            const button = createTemporaryObject(buttonComponent, root, { disabled: true })
            pressedSpy.target = button
            pressedSpy.clear()
            mouseClick(button)
            button.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(pressedSpy.count, 0)
            compare(button.opacity, 0.5)
        }

        function test_async_action_shows_spinner_until_it_settles_even_on_failure() {
            let runs = 0
            let fail = null
            const button = createTemporaryObject(buttonComponent, root, {
                action: function() { runs++; return new Promise((resolve, reject) => { fail = reject }) }
            })
            mouseClick(button)
            compare(runs, 1)
            verify(button.busy)
            mouseClick(button) // ignored while busy
            compare(runs, 1)
            fail(new Error("offline"))
            tryVerify(() => !button.busy, 1000)
            mouseClick(button)
            compare(runs, 2)
        }

        function test_loading_overrides_busy_state() {
            const button = createTemporaryObject(buttonComponent, root, { loading: true })
            verify(button.busy)
            pressedSpy.target = button
            pressedSpy.clear()
            mouseClick(button)
            compare(pressedSpy.count, 0)
            button.loading = false
            verify(!button.busy)
        }

        function test_switch_toggles_by_click_and_space_and_uses_theme_colours() {
            const control = createTemporaryObject(switchComponent, root)
            tryVerify(() => control.opacity === 1, 1000)
            verify(!control.checked)
            compare(control.indicator.color, Theme.colors.switch.track.inactive)
            mouseClick(control)
            verify(control.checked)
            compare(control.indicator.color, Theme.colors.switch.track.active)
            control.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(!control.checked)
        }

        function test_multi_text_input_grows_to_its_row_limit() {
            const field = createTemporaryObject(Qt.createComponent("qrc:/Tandry/Ui/MultiTextInput.qml"), root, { width: 300, maxHeight: 76 })
            compare(field.maxRows, 3)
            const oneRow = field.height
            field.setTextAndSelection("a\nb", 0, 0)
            verify(field.height > oneRow)
            field.setTextAndSelection("a\nb\nc", 0, 0)
            const threeRows = field.height
            verify(threeRows > oneRow)
            field.setTextAndSelection("a\nb\nc\nd\ne\nf", 0, 0)
            fuzzyCompare(field.height, threeRows, 0.5) // whole rows: no part of a fourth shows
        }

        function test_multi_text_input_hands_keys_to_its_handler() {
            const field = createTemporaryObject(Qt.createComponent("qrc:/Tandry/Ui/MultiTextInput.qml"), root, { width: 300 })
            let seen = []
            field.keyPressHandler = function(e) { seen.push(e.key + (e.shiftKey ? "+shift" : "")); return e.key === Qt.Key_Return && !e.shiftKey }
            field.focusField()
            keyClick("x")
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            compare(seen, [String(Qt.Key_Return), Qt.Key_Return + "+shift"])
            compare(field.value, "x\n") // plain Enter was suppressed, Shift+Enter inserted a line break
        }
    }
}
