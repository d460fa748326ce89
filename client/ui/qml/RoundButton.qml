import QtQuick
import Tandry.Ui

// A pill button. `onPress`-style callers connect to pressed(); `action` may return a promise, during which a
// spinner replaces the title and presses are ignored.
Item {
    id: button

    property string title
    property string size: "large"
    property string display: "default"
    property var action: null
    // When set (true or false), overrides the button's own busy state.
    property var loading: undefined
    property bool disabled: false
    readonly property var metrics: UiRules.roundButtonMetrics(size)
    readonly property bool busy: loading === undefined ? press.busy : loading === true
    // A screen drawn in its own fixed colours sets these; left transparent, the theme's colours apply.
    property color inkColor: "transparent"
    property color fillColor: "transparent"
    readonly property color textColor: inkColor.a > 0 ? inkColor
                                     : display === "inverted" ? Theme.colors.text : Theme.colors.button.primary.tint
    readonly property color backgroundColor: fillColor.a > 0 ? fillColor : Theme.colors.button.primary.background

    signal pressed()

    implicitHeight: metrics.height
    implicitWidth: Math.max(64, label.implicitWidth + 32)
    opacity: disabled ? 0.5 : (mouse.pressed ? 0.9 : 1)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title

    PressAction { id: press }

    function activate() {
        if (disabled || busy)
            return
        if (action)
            press.run(action)
        else
            pressed()
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: button.display === "inverted" ? "transparent" : button.backgroundColor
        border.width: 1
        border.color: button.display === "inverted" ? button.textColor : button.backgroundColor
    }
    FocusRing { radius: height / 2 }

    UiText {
        id: label
        visible: !button.busy
        anchors.centerIn: parent
        text: button.title
        face: Typography.header
        size: button.metrics.fontSize
        color: button.textColor
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    Spinner {
        visible: button.busy
        anchors.centerIn: parent
        width: button.metrics.height * 0.6
        height: width
        color: button.textColor
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        anchors.margins: -button.metrics.hitSlop
        enabled: !button.disabled
        onClicked: button.activate()
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            button.activate()
            event.accepted = true
        }
    }
}
