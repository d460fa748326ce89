import QtQuick
import Tandry.Ui

// The header's back arrow: 24 points in the tint colour, hit area enlarged by 15 on every side.
IconButton {
    property color tint: Theme.colors.header.tint

    icon: "ionicons/arrow-back"
    name: "Back"
    color: tint
    iconSize: 24
    hitSlop: 15
}
