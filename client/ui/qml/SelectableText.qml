import QtQuick
import Tandry.Ui

// Text that people can select and copy: the client's text (the regular sans face in the theme's text
// colour unless useDefaultTypography is false) drawn read-only by a text editor, so the mouse and the
// keyboard select it and Copy takes it. It wraps at its width; it never elides.
TextEdit {
    id: text

    property bool useDefaultTypography: true
    property string face: Typography.body
    property real size: 16
    // Set these rather than font.letterSpacing / font.weight, which would replace the whole font.
    property real letterSpacing: 0
    property int weight: -1

    readOnly: true
    selectByMouse: true
    selectByKeyboard: true
    persistentSelection: false
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    color: Theme.colors.text
    selectionColor: Theme.colors.surfaceSelected
    selectedTextColor: Theme.colors.text
    font: useDefaultTypography ? Typography.font(face, size, letterSpacing, weight)
                               : Qt.font({ pixelSize: size, letterSpacing: letterSpacing })
    // Links open outside the app, through the program's opener.
    onLinkActivated: (link) => Links.open(link)
    // The pointer shows a text cursor over what can be selected.
    HoverHandler { cursorShape: Qt.IBeamCursor }
}
