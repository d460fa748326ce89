import QtQuick
import Tandry.Ui
import Tandry.Settings

// The custom theme's seed colour: a saturation/value panel in the current hue, a hue bar and a preview.
// Arrow keys move the focused panel or bar in small steps.
Column {
    id: picker

    property string value: "#8839ef"
    signal picked(string hex)

    spacing: 12
    Component.onCompleted: model.setStart(value)

    ColorPickerModel {
        id: model
        onPicked: (hex) => picker.picked(hex)
    }

    Rectangle {
        id: panel
        objectName: "colorPanel"
        width: parent.width
        height: 170
        radius: 8
        color: model.hueHex
        activeFocusOnTab: true
        Accessible.role: Accessible.Slider
        Accessible.name: "Saturation and brightness"
        Keys.onPressed: (event) => {
            const x = model.saturation / 100 * width, y = (1 - model.value / 100) * height
            const step = 4
            if (event.key === Qt.Key_Left) model.pickPanel(x - step, y, width, height)
            else if (event.key === Qt.Key_Right) model.pickPanel(x + step, y, width, height)
            else if (event.key === Qt.Key_Up) model.pickPanel(x, y - step, width, height)
            else if (event.key === Qt.Key_Down) model.pickPanel(x, y + step, width, height)
            else return
            event.accepted = true
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#ffffffff" }
                GradientStop { position: 1; color: "#00ffffff" }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            gradient: Gradient {
                GradientStop { position: 0; color: "#00000000" }
                GradientStop { position: 1; color: "#ff000000" }
            }
        }
        Rectangle {
            width: 20; height: 20; radius: 10
            color: "transparent"
            border.width: 3
            border.color: "white"
            x: model.saturation / 100 * panel.width - 10
            y: (1 - model.value / 100) * panel.height - 10
        }
        MouseArea {
            anchors.fill: parent
            onPressed: (mouse) => model.pickPanel(mouse.x, mouse.y, width, height)
            onPositionChanged: (mouse) => { if (pressed) model.pickPanel(mouse.x, mouse.y, width, height) }
        }
        FocusRing { radius: 10 }
    }

    Row {
        width: parent.width
        spacing: 16
        Rectangle {
            id: hueBar
            objectName: "hueBar"
            width: parent.width - 56
            height: 24
            radius: 12
            anchors.verticalCenter: parent.verticalCenter
            activeFocusOnTab: true
            Accessible.role: Accessible.Slider
            Accessible.name: "Hue"
            Keys.onPressed: (event) => {
                const x = model.hue / 360 * width
                if (event.key === Qt.Key_Left) model.pickHue(x - width / 72, width)
                else if (event.key === Qt.Key_Right) model.pickHue(x + width / 72, width)
                else return
                event.accepted = true
            }
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#ff0000" }
                GradientStop { position: 1 / 6; color: "#ffff00" }
                GradientStop { position: 2 / 6; color: "#00ff00" }
                GradientStop { position: 3 / 6; color: "#00ffff" }
                GradientStop { position: 4 / 6; color: "#0000ff" }
                GradientStop { position: 5 / 6; color: "#ff00ff" }
                GradientStop { position: 1; color: "#ff0000" }
            }
            Rectangle {
                width: 8; height: 30; radius: 4
                y: -3
                x: model.hue / 360 * hueBar.width - 4
                color: "white"
                border.width: 1
                border.color: "#40000000"
            }
            MouseArea {
                anchors.fill: parent
                onPressed: (mouse) => model.pickHue(mouse.x, width)
                onPositionChanged: (mouse) => { if (pressed) model.pickHue(mouse.x, width) }
            }
            FocusRing { radius: 14 }
        }
        Rectangle {
            objectName: "colorPreview"
            width: 40; height: 40; radius: 20
            color: model.hex
            border.width: 1
            border.color: Theme.colors.divider
        }
    }
}
