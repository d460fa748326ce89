import QtQuick
import Tandry.Ui

// The thinking orb as a screen shows it, and a small one in a scroller that can be moved out of sight.
Rectangle {
    color: Theme.colors.surface
    ThinkingOrb { objectName: "bigOrb"; anchors.centerIn: parent; size: 64 }
    Flickable {
        objectName: "scroller"
        anchors.fill: parent
        contentHeight: 3 * height
        clip: true
        ThinkingOrb { x: 40; y: 40; size: 20; orbState: "searching" }
    }
}
