import QtQuick
import Tandry.Ui

// A block of monospaced text, shown as it is.
Rectangle {
    id: block

    property string code

    implicitWidth: 300
    implicitHeight: codeText.implicitHeight + 24
    radius: 6
    color: Theme.colors.surfaceHighest

    TextEdit {
        id: codeText
        x: 12
        y: 12
        width: block.width - 24
        text: block.code
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        color: Theme.colors.text
        selectionColor: Theme.colors.textLink
        font: Typography.font(Typography.mono, 12)
        textFormat: TextEdit.PlainText
    }
}
