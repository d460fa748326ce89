import QtQuick
import Tandry.Ui

// The caps label above an editor's field.
UiText {
    size: 12
    weight: Font.DemiBold
    letterSpacing: 0.6
    color: Theme.colors.rooms.textFaint
    topPadding: 14
    bottomPadding: 6
}
