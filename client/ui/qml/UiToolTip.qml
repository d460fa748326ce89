import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui

// The kit's tooltip: a control's name in a small themed box above it, after a short hover or at once while the
// control has the keyboard. The name is drawn as plain text, whatever it holds. A press on the control puts it
// away until the pointer and the keyboard have both left (the click's screen comes next, without it), and it
// never shows for a control that is not on screen.
QQC.ToolTip {
    id: tip

    property bool shown: false
    // Whether the control is pressed: a press puts the tooltip away.
    property bool pressed: false
    property bool dismissed: false

    objectName: "toolTip"
    visible: shown && !dismissed && text !== "" && parent !== null && parent.visible
    onShownChanged: if (!shown) dismissed = false
    onPressedChanged: if (pressed) dismissed = true
    delay: 500
    padding: 6
    leftPadding: 8
    rightPadding: 8
    contentItem: UiText {
        text: tip.text
        size: 12
        color: Theme.colors.text
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        radius: 6
        color: Theme.colors.surfaceHighest
        border.width: 1
        border.color: Theme.colors.divider
    }
}
