import QtQuick
import QtTest
import Tandry.Ui

Item {
    id: root
    width: 480
    height: 640

    Component { id: hostComponent; ModalHost { objectName: "host" } }
    // The host as the program's window holds it: inside a focus scope (the window's content item), where the
    // keys land when the dialog that had them goes.
    Component { id: scopedHostComponent; FocusScope { anchors.fill: parent; ModalHost { objectName: "host" } } }
    // A field of the screen under the dialogs, as the composer is.
    Component { id: fieldComponent; TextInput { width: 200; height: 30 } }

    TestCase {
        name: "Modal"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            Modal.hideAll()
        }

        // Covered dialogs keep their layers: look in the top one.
        function find(name) {
            const host = findChild(root, "host")
            return findChild(host && host.topLayer ? host.topLayer : root, name)
        }

        function test_answers_without_a_host() {
            verify(!Modal.mounted)
            let answer = "pending"
            Modal.confirm("Delete?", "", {}, (v) => answer = v)
            compare(answer, false)
            Modal.prompt("Name", "", {}, (v) => answer = v)
            compare(answer, null)
            compare(Modal.show("Custom.qml", {}), "")
        }

        function test_confirm_is_true_only_for_the_second_button() {
            createTemporaryObject(hostComponent, root)
            verify(Modal.mounted)
            let answer = "pending"
            Modal.confirm("Delete?", "It cannot be undone", { destructive: true, confirmText: "Delete" }, (v) => answer = v)
            compare(Modal.count, 1)
            compare(Modal.top.buttons[1].style, "destructive")
            tryVerify(() => find("modalButton1") !== null)
            mouseClick(find("modalButton1"))
            compare(answer, true)
            compare(Modal.count, 0)
            Modal.confirm("Again?", "", {}, (v) => answer = v)
            tryVerify(() => find("modalButton0") !== null)
            mouseClick(find("modalButton0"))
            compare(answer, false)
        }

        function test_escape_answers_false_and_null() {
            createTemporaryObject(hostComponent, root)
            let answer = "pending"
            Modal.confirm("Leave?", "", {}, (v) => answer = v)
            keyClick(Qt.Key_Escape)
            compare(answer, false)
            Modal.prompt("Name", "", {}, (v) => answer = v)
            tryVerify(() => find("promptField") !== null && find("promptField").activeFocus, 1000)
            keyClick(Qt.Key_Escape)
            compare(answer, null)
            compare(Modal.count, 0)
        }

        function test_prompt_enter_answers_the_text_even_empty() {
            createTemporaryObject(hostComponent, root)
            let answer = "pending"
            Modal.prompt("Name", "", { defaultValue: "" }, (v) => answer = v)
            tryVerify(() => find("promptField") !== null && find("promptField").activeFocus, 1000)
            keyClick(Qt.Key_Return)
            compare(answer, "")
            Modal.prompt("Name", "", { defaultValue: "Ada" }, (v) => answer = v)
            tryVerify(() => find("promptField") !== null && find("promptField").activeFocus, 1000)
            keyClick("!")
            mouseClick(find("promptButton1"))
            compare(answer, "Ada!")
        }

        function test_stacked_alert_buttons_and_backdrop() {
            createTemporaryObject(hostComponent, root)
            let pressed = ""
            Modal.alert("Pick", "", [{ text: "A", onPress: () => pressed = "a" }, { text: "B", onPress: () => pressed = "b" },
                                     { text: "C", style: "cancel" }])
            verify(Modal.top.stacked)
            tryVerify(() => find("modalButton2") !== null)
            verify(find("modalButton2").parent.y > find("modalButton1").parent.y)
            mouseClick(find("modalLayer"), 5, 5) // an alert's backdrop does nothing
            compare(Modal.count, 1)
            mouseClick(find("modalButton1"))
            compare(pressed, "b")
            Modal.alert("Two", "", [{ text: "Yes" }, { text: "No" }])
            verify(!Modal.top.stacked)
            tryVerify(() => find("modalButton1") !== null)
            compare(find("modalButton1").parent.y, find("modalButton0").parent.y)
            Modal.hideAll()
        }

        function test_command_palette_fades_out_before_closing() {
            createTemporaryObject(hostComponent, root)
            Modal.show(Qt.resolvedUrl("CommandPalette.qml"), { query: "git" })
            compare(Modal.top.presentation, "command-palette")
            tryVerify(() => find("fakePalette") !== null)
            compare(find("fakePalette").query, "git")
            const panel = find("fakePalette").parent.parent
            compare(panel.width, Math.min(800, root.width * 0.9))
            compare(panel.y, root.height * 0.3)
            mouseClick(find("paletteBackdrop"), 5, 5)
            compare(Modal.count, 1) // still fading out
            tryCompare(Modal, "count", 0, 1000)

            Modal.show(Qt.resolvedUrl("CommandPalette.qml"), {})
            tryVerify(() => find("fakePalette") !== null && find("paletteLayer") !== null)
            keyClick(Qt.Key_Escape)
            compare(Modal.count, 1)
            tryCompare(Modal, "count", 0, 1000)

            Modal.show(Qt.resolvedUrl("CommandPalette.qml"), {})
            tryVerify(() => find("fakePalette") !== null)
            find("fakePalette").closed()
            compare(Modal.count, 1)
            tryCompare(Modal, "count", 0, 1000)
        }

        // An error text that looks like markup is shown as typed, never drawn as markup.
        function test_alert_shows_markup_as_typed() {
            createTemporaryObject(hostComponent, root)
            Modal.alert("<i>Err</i>", "<b>bold</b>")
            tryVerify(() => find("alertMessage") !== null)
            const message = find("alertMessage")
            const title = find("alertTitle")
            const word = createTemporaryQmlObject("import QtQuick; TextMetrics { text: \"bold\" }", root)
            word.font = message.font
            verify(message.contentWidth > 2 * word.advanceWidth, "the tags are drawn as text")
            word.font = title.font
            word.text = "Err"
            verify(title.contentWidth > 2 * word.advanceWidth, "the title's tags are drawn as text")
        }

        function test_custom_dialog_closes_from_its_backdrop_and_covers_in_order() {
            createTemporaryObject(hostComponent, root)
            let answer = "pending"
            Modal.confirm("Leave?", "", {}, (v) => answer = v)
            Modal.alert("Saved")
            compare(Modal.top.type, "alert")
            tryVerify(() => find("modalButton0") !== null)
            mouseClick(find("modalButton0"))
            compare(Modal.top.type, "confirm")
            compare(answer, "pending")
            Modal.hideAll()
            Modal.show("qrc:/Tandry/Ui/StatusDot.qml", { size: 20 })
            compare(Modal.top.type, "custom")
            tryVerify(() => find("modalLayer") !== null)
            mouseClick(find("modalLayer"), 5, 5)
            compare(Modal.count, 0)
        }
    
        // A custom dialog closes by its own request, and Escape from inside it closes it and nothing under it.
        function test_custom_dialog_closes_itself_and_by_escape_from_within() {
            createTemporaryObject(scopedHostComponent, root)
            Modal.show(Qt.resolvedUrl("CustomPanel.qml"), { label: "own" })
            tryVerify(() => find("customPanel") !== null, 10000)
            compare(find("customPanel").label, "own")
            find("customPanel").closed()
            compare(Modal.count, 0)

            let answer = "pending"
            Modal.confirm("Leave?", "", {}, (v) => answer = v)
            Modal.show(Qt.resolvedUrl("CustomPanel.qml"), { label: "first" })
            Modal.show(Qt.resolvedUrl("CustomPanel.qml"), { label: "second" })
            tryVerify(() => find("customField") !== null && find("customField").text === "second", 10000)
            const field = find("customField")
            field.forceActiveFocus()
            verify(field.activeFocus)
            keyClick(Qt.Key_Escape)
            compare(Modal.count, 2)
            tryVerify(() => find("customField") !== null && find("customField").text === "first", 10000)
            find("customField").forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(Modal.count, 1)
            compare(Modal.top.type, "confirm")
            compare(answer, "pending")
            keyClick(Qt.Key_Escape)
            compare(answer, false)
            compare(Modal.count, 0)
        }

        function test_a_prompt_over_a_prompt_keeps_each_ones_text() {
            createTemporaryObject(hostComponent, root)
            let first = "pending"
            let second = "pending"
            Modal.prompt("Rename", "", { defaultValue: "" }, (v) => first = v)
            tryVerify(() => find("promptField") !== null && find("promptField").activeFocus, 1000)
            keyClick("a")
            keyClick("b")
            const firstField = find("promptField")
            compare(firstField.text, "ab")
            Modal.prompt("Password", "", { inputType: "secure-text" }, (v) => second = v)
            tryVerify(() => find("promptField") !== null && find("promptField") !== firstField
                            && find("promptField").activeFocus, 1000)
            compare(find("promptField").echoMode, TextInput.Password)
            compare(find("promptField").text, "")
            keyClick("x")
            keyClick(Qt.Key_Escape)
            compare(second, null)
            // The covered prompt is back with what was typed into it, and takes the keyboard again.
            tryVerify(() => find("promptField") === firstField, 1000, "top: " + find("promptField"))
            tryVerify(() => firstField.activeFocus, 1000, "focus")
            compare(firstField.text, "ab")
            compare(firstField.echoMode, TextInput.Normal)
            keyClick("c")
            keyClick(Qt.Key_Return)
            compare(first, "abc")
        }

        // Closing the last dialog hands the keyboard back to what had it before the first one opened (the
        // composer keeps its typing), unless something else took it meanwhile or it is gone.
        function test_the_keyboard_goes_back_where_it_was_data() {
            return [{ tag: "host", host: hostComponent }, { tag: "host in a focus scope", host: scopedHostComponent }]
        }
        function test_the_keyboard_goes_back_where_it_was(data) {
            createTemporaryObject(data.host, root)
            const field = createTemporaryObject(fieldComponent, root)
            const other = createTemporaryObject(fieldComponent, root, { y: 40 })
            const close = [
                ["alert by Escape", () => Modal.alert("Saved"), () => keyClick(Qt.Key_Escape)],
                ["confirm by its button", () => Modal.confirm("Leave?", "", {}, () => {}),
                 () => { tryVerify(() => find("modalButton0") !== null); mouseClick(find("modalButton0")) }],
                ["prompt by Escape", () => Modal.prompt("Name", "", {}, () => {}),
                 () => { tryVerify(() => find("promptField") !== null && find("promptField").activeFocus, 1000)
                         keyClick(Qt.Key_Escape) }],
                ["palette by its own closing", () => Modal.show(Qt.resolvedUrl("CommandPalette.qml"), {}),
                 () => { tryVerify(() => find("fakePalette") !== null); find("fakePalette").forceActiveFocus()
                         find("fakePalette").closed() }],
                ["two stacked, both by Escape", () => { Modal.alert("One"); Modal.confirm("Two?", "", {}, () => {}) },
                 () => { keyClick(Qt.Key_Escape); compare(Modal.count, 1); keyClick(Qt.Key_Escape) }],
            ]
            for (const [name, open, shut] of close) {
                field.forceActiveFocus()
                open()
                shut()
                tryVerify(() => Modal.count === 0, 1000, name)
                tryVerify(() => field.activeFocus, 1000, name)
                keyClick("a")
                compare(field.text, "a", name)
                field.text = ""
            }
            // Focus taken by something else while the dialog was open stays there.
            field.forceActiveFocus()
            Modal.alert("Saved")
            other.forceActiveFocus()
            Modal.hideAll()
            wait(50)
            verify(other.activeFocus)
            verify(!field.activeFocus)
            // A field hidden or gone meanwhile does not get it back.
            field.forceActiveFocus()
            Modal.alert("Saved")
            field.visible = false
            keyClick(Qt.Key_Escape)
            wait(50)
            verify(!field.activeFocus)
            field.visible = true
            field.forceActiveFocus()
            Modal.alert("Saved")
            field.destroy()
            keyClick(Qt.Key_Escape)
            wait(50)
            compare(Modal.count, 0)
        }
    }
}
