import QtQuick
import Tandry.Ui

// A soft shadow behind a rounded card: a few translucent layers, each a little wider, that together fade out
// over `blur` points. Place it before the card, filling the same area.
Item {
    id: shadow

    property real radius: 0
    property real blur: 12
    property real offsetY: 4
    property real strength: Theme.shadowOpacity
    readonly property int layers: 6

    Repeater {
        model: shadow.layers
        Rectangle {
            readonly property real spread: shadow.blur * (index + 1) / shadow.layers
            x: -spread
            y: -spread + shadow.offsetY
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.radius + spread
            color: Qt.rgba(0, 0, 0, shadow.strength / shadow.layers)
        }
    }
}
