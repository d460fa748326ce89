import QtQuick
import Tandry.Ui
import Tandry.Tools

// A part of a tool view with an optional upper-case title. Full width, it reaches over the card's 12-point
// padding on both sides so that its content touches the card's edges.
Item {
    id: section

    property string title
    property bool fullWidth: false
    // How far a full-width section reaches beyond its parent on each side.
    property real bleed: 12
    default property alias content: body.data

    x: fullWidth ? -bleed : 0
    width: parent ? parent.width + (fullWidth ? 2 * bleed : 0) : implicitWidth
    implicitHeight: column.implicitHeight + 12

    Column {
        id: column
        width: parent.width
        spacing: 8
        UiText {
            objectName: "sectionTitle"
            visible: section.title !== ""
            x: 12
            width: parent.width - 24
            text: section.title.toUpperCase()
            textFormat: Text.PlainText
            face: Typography.defaultFace("semiBold")
            size: 13
            color: Theme.colors.textSecondary
            elide: Text.ElideRight
        }
        Item {
            id: body
            width: parent.width
            implicitHeight: childrenRect.height
            height: implicitHeight
        }
    }
}
