import QtQuick
import Tandry.Ui

// Multi text input (/dev/multi-text-input): the growing input at its default limit, at 60 and 200 points,
// pre-filled, and with keys of its own (Enter submits and clears, Escape clears).
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    property string submitted: ""

    color: Theme.colors.groupped.background

    component Field: Item {
        property alias input: input
        // Tab and Shift+Tab leave the field for the next control rather than typing a tab.
        function tabOut(event) {
            if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
                return false
            const next = input.textArea.nextItemInFocusChain(event.key === Qt.Key_Tab && !event.shiftKey)
            if (next)
                next.forceActiveFocus(Qt.TabFocusReason)
            return true
        }
        property string note
        width: parent ? parent.width : 0
        height: input.height + noteText.implicitHeight + 40
        Rectangle {
            x: 16; y: 10
            width: parent.width - 32
            height: input.height + 12
            radius: 10
            color: Theme.colors.input.background
            border.width: input.textArea.activeFocus ? 2 : 1
            border.color: input.textArea.activeFocus ? Theme.colors.primary : Theme.colors.divider
            MultiTextInput { id: input; x: 10; y: 6; width: parent.width - 20; keyPressHandler: (event) => tabOut(event) }
            FocusRing { shown: input.textArea.activeFocus }
        }
        UiText { id: noteText; x: 16; y: input.height + 30; text: note; size: 12; color: Theme.colors.textSecondary }
    }

    ItemList {
        anchors.fill: parent
        ItemGroup {
            title: "Default (120)"
            Field { objectName: "defaultField"; input.placeholder: "Type several lines..."; note: "Grows up to 120 points, then scrolls" }
        }
        ItemGroup {
            title: "Small (60)"
            Field { input.placeholder: "Two lines at most"; input.maxHeight: 60; note: "maxHeight 60" }
        }
        ItemGroup {
            title: "Large (200)"
            Field { input.placeholder: "Room for more"; input.maxHeight: 200; note: "maxHeight 200" }
        }
        ItemGroup {
            title: "Pre-filled"
            Field { input.value: "This field starts with text.\nIt has a second line,\nand a third."; note: "Starts with three lines" }
        }
        ItemGroup {
            title: "Keyboard Handling"
            footer: screen.submitted === "" ? "Enter submits, Shift+Enter adds a line, Escape clears" : "Submitted: " + screen.submitted
            Field {
                id: keyed
                objectName: "keyedField"
                input.placeholder: "Press Enter to submit"
                note: "Enter submits and clears; Escape clears"
                input.keyPressHandler: function (event) {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !event.shiftKey) {
                        screen.submitted = keyed.input.value
                        keyed.input.value = ""
                        return true
                    }
                    if (event.key === Qt.Key_Escape && keyed.input.value !== "") {
                        keyed.input.value = ""
                        return true
                    }
                    return keyed.tabOut(event)
                }
            }
        }
    }
}
