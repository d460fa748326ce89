import QtQuick
import Tandry.Ui

// The client's text: the regular sans face in the theme's text colour unless useDefaultTypography is false.
// Like the platform's text it elides only when asked (elide); text people must be able to select and copy
// is SelectableText.
Text {
    property bool useDefaultTypography: true
    property string face: Typography.body
    property real size: 16
    // Set these rather than font.letterSpacing / font.weight, which would replace the whole font.
    property real letterSpacing: 0
    property int weight: -1

    color: Theme.colors.text
    font: useDefaultTypography ? Typography.font(face, size, letterSpacing, weight)
                               : Qt.font({ pixelSize: size, letterSpacing: letterSpacing })
    // Links open outside the app, through the program's opener.
    onLinkActivated: (link) => Links.open(link)
}
