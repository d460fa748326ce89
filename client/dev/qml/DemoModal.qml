import QtQuick
import Tandry.Ui

// The modal demo's custom modal: any content, closed by its own button (it is the top dialog while its
// button can be pressed).
Rectangle {
    id: card

    property string message: "A custom modal with content of its own."

    objectName: "demoModal"
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 40
    radius: 14
    color: Theme.colors.surface
    Component.onCompleted: closeButton.forceActiveFocus()

    Column {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 12
        UiText { text: "Custom Modal"; size: 18; weight: Font.DemiBold }
        UiText { width: parent.width; text: card.message; wrapMode: Text.Wrap; color: Theme.colors.textSecondary }
        RoundButton { id: closeButton; objectName: "closeDemoModal"; title: "Close"; size: "normal"; onPressed: Modal.hide(Modal.top.id) }
    }
}
