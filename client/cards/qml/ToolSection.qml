import QtQuick
import Tandry.Ui

// A titled part of a tool card's body: an upper-case title above its content.
Column {
    id: section

    property string title
    default property alias content: body.data

    spacing: 6
    bottomPadding: 12

    UiText {
        text: section.title.toUpperCase()
        size: 13
        weight: Font.DemiBold
        color: Theme.colors.textSecondary
        letterSpacing: 0.3
    }
    Column {
        id: body
        width: section.width
        spacing: 8
    }
}
