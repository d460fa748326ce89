import QtQuick
import Tandry.Ui
import Tandry.Files

// The drawing of a file's type, in its colour for the current light or dark theme.
Icon {
    property string fileName
    name: FileIcons.icon(fileName)
    color: FileIcons.colour(fileName, Theme.dark)
    size: 24
}
