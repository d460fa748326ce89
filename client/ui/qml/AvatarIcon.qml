import QtQuick
import Tandry.Ui

// The app icon filling a circle (or a square).
Rectangle {
    property int size: 48
    property bool square: false

    width: size
    height: size
    radius: square ? 0 : size / 2
    color: Theme.colors.primary
    Icon { anchors.centerIn: parent; name: "agents/app"; color: "white"; size: parent.size * 0.62 }
}
