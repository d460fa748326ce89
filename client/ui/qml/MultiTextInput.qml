import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui

// A borderless growing text field: grows with its text up to floor(maxHeight / 24) rows, then scrolls.
// Enter, Escape, the arrows and Tab go to keyPressHandler first; returning true suppresses their default.
QQC.ScrollView {
    id: root

    property alias value: area.text
    property string placeholder
    property real maxHeight: 120
    property var keyPressHandler: null
    readonly property int maxRows: UiRules.multiTextInputMaxRows(maxHeight)
    // The height of one line as the field lays it out, so that the limit shows whole rows.
    readonly property real rowHeight: rowMetrics.lineSpacing
    readonly property alias textArea: area

    signal textEdited(string text)
    signal selectionChanged(int start, int end)
    signal stateChanged(string text, int start, int end)

    function focusField() { area.forceActiveFocus() }
    function blur() { area.focus = false }
    function setTextAndSelection(text, start, end) {
        area.text = text
        area.select(start, end)
        root.textEdited(text)
        root.stateChanged(text, start, end)
    }

    implicitWidth: 320
    implicitHeight: Math.min(area.implicitHeight, maxRows * rowHeight + area.topPadding + area.bottomPadding)
    QQC.ScrollBar.vertical.policy: QQC.ScrollBar.AlwaysOff
    QQC.ScrollBar.horizontal.policy: QQC.ScrollBar.AlwaysOff

    FontMetrics { id: rowMetrics; font: area.font }

    QQC.TextArea {
        id: area
        wrapMode: TextEdit.Wrap
        placeholderText: root.placeholder
        placeholderTextColor: Theme.colors.input.placeholder
        color: Theme.colors.input.text
        font: Typography.font(Typography.body, 16)
        background: null
        padding: 0
        topPadding: 4
        bottomPadding: 4
        // The caret blinks only where it can be seen: each blink is a frame, and a minimised window that a
        // compositor keeps on screen stays focused.
        cursorVisible: activeFocus && Window.visibility !== Window.Minimized && Window.visibility !== Window.Hidden
        onTextChanged: if (activeFocus) { root.textEdited(text); root.stateChanged(text, selectionStart, selectionEnd) }
        onSelectionStartChanged: { root.selectionChanged(selectionStart, selectionEnd); root.stateChanged(text, selectionStart, selectionEnd) }
        onCursorPositionChanged: if (selectionStart === selectionEnd) root.selectionChanged(selectionStart, selectionEnd)
        Keys.onPressed: (event) => {
            const keys = [Qt.Key_Return, Qt.Key_Enter, Qt.Key_Escape, Qt.Key_Up, Qt.Key_Down, Qt.Key_Left, Qt.Key_Right, Qt.Key_Tab, Qt.Key_Backtab]
            if (root.keyPressHandler && keys.indexOf(event.key) >= 0)
                event.accepted = root.keyPressHandler({ key: event.key, shiftKey: (event.modifiers & Qt.ShiftModifier) !== 0 }) === true
        }
    }
}
