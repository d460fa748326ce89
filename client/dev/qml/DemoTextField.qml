import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui

// A one-line text field in the theme's input colours, with the focus ring.
QQC.TextField {
    implicitHeight: 40
    leftPadding: 12
    rightPadding: 12
    color: Theme.colors.input.text
    placeholderTextColor: Theme.colors.input.placeholder
    selectionColor: Theme.colors.primary
    font: Typography.font(Typography.body, 15)
    background: Rectangle { radius: 8; color: Theme.colors.input.background }
    FocusRing { radius: 8 }
}
