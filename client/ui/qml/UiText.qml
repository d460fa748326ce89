import QtQuick
import Tandry.Ui

// The client's text: the regular sans face in the theme's text colour unless useDefaultTypography is false.
Text {
    property bool useDefaultTypography: true
    property string face: Typography.body
    property real size: 16

    color: Theme.colors.text
    font: useDefaultTypography ? Typography.font(face, size) : Qt.font({ pixelSize: size })
    elide: Text.ElideRight
}
