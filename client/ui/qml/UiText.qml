import QtQuick
import Tandry.Ui

// The client's text: the regular sans face in the theme's text colour unless useDefaultTypography is false.
// Like the platform's text it elides only when asked (elide); text people must be able to select and copy
// is SelectableText. Plain text unless the caller asks otherwise: names, paths and messages come from the
// server, peers and agents, and as rich text an <img> in them would be fetched and an <a> made a live link.
Text {
    property bool useDefaultTypography: true
    property string face: Typography.body
    property real size: 16
    // Set these rather than font.letterSpacing / font.weight, which would replace the whole font.
    property real letterSpacing: 0
    property int weight: -1

    textFormat: Text.PlainText
    color: Theme.colors.text
    font: useDefaultTypography ? Typography.font(face, size, letterSpacing, weight)
                               : Qt.font({ pixelSize: size, letterSpacing: letterSpacing })
    // Links (in rich text a caller asked for) open outside the app, through the program's opener.
    onLinkActivated: (link) => Links.open(link)
}
