import QtQuick
import Tandry.Ui

// One of the test screen's totals: a large number over its label.
Column {
    id: number

    property string label
    property int value: 0
    property color tint

    spacing: 4
    UiText { anchors.horizontalCenter: parent.horizontalCenter; text: String(number.value); face: "IBMPlexMono-Regular"; size: 32; color: number.tint }
    UiText { anchors.horizontalCenter: parent.horizontalCenter; text: number.label; size: 13; color: Theme.colors.textSecondary }
}
