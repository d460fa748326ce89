import QtQuick
import Tandry.Ui

// The header's back arrow: 24 points in the tint colour, hit area enlarged by 15 on every side.
Item {
    id: back

    property color tint: Theme.colors.header.tint
    signal clicked()

    implicitWidth: 24
    implicitHeight: 24
    Accessible.role: Accessible.Button
    Accessible.name: "Back"

    Icon { anchors.centerIn: parent; name: "ionicons/arrow-back"; color: back.tint; size: 24 }
    MouseArea { anchors.fill: parent; anchors.margins: -15; onClicked: back.clicked() }
}
