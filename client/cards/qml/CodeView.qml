import QtQuick
import Tandry.Ui
import Tandry.Cards

// A block of monospaced text, shown as it is: a huge one only its first lines, with a button for the rest.
Rectangle {
    id: block

    property string code
    property bool showAll: false
    readonly property var piece: CardText.piece(block.code, block.showAll)
    readonly property int hiddenLines: piece.hiddenLines

    implicitWidth: 300
    implicitHeight: codeText.implicitHeight + 24 + more.height
    radius: 6
    color: Theme.colors.surfaceHighest

    TextEdit {
        id: codeText
        x: 12
        y: 12
        width: block.width - 24
        text: block.piece.text
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        color: Theme.colors.text
        selectionColor: Theme.colors.textLink
        font: Typography.font(Typography.mono, 12)
        textFormat: TextEdit.PlainText
    }
    UiText {
        id: more
        objectName: "showAllCode"
        visible: block.hiddenLines > 0
        x: 12
        y: codeText.y + codeText.height + 4
        height: visible ? implicitHeight + 12 : 0
        verticalAlignment: Text.AlignVCenter
        text: CardText.moreLinesLabel(block.hiddenLines)
        textFormat: Text.PlainText
        size: 13
        color: Theme.colors.textLink
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: text
        Keys.onReturnPressed: block.showAll = true
        Keys.onSpacePressed: block.showAll = true
        FocusRing { radius: 4 }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: block.showAll = true }
    }
}
