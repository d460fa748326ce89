import QtQuick
import Tandry.Ui
import Tandry.Cards

// A tool's error: the message wrapped in <tool_use_error> tags when there is one, else the whole text.
Rectangle {
    id: box

    property var message: ""
    readonly property var parsed: CardText.toolUseError(message)
    // Cut before layout: the box shows about five lines, and twelve lines of 400 characters fill it on the
    // widest window however long the text is.
    readonly property string shownText: CardText.head(parsed.isToolUseError ? parsed.errorMessage : String(message),
                                                      12, 4800).text

    implicitWidth: 300
    implicitHeight: Math.min(row.implicitHeight + 24, 115)
    radius: 6
    color: Theme.colors.box.error.background
    border.width: 1
    border.color: Theme.colors.box.error.border
    clip: true

    Row {
        id: row
        x: 12
        y: 12
        width: box.width - 24
        spacing: 8
        Icon {
            visible: box.parsed.isToolUseError
            name: "ionicons/warning"
            size: 16
            color: Theme.colors.box.error.text
        }
        UiText {
            objectName: "toolErrorText"
            width: row.width - (box.parsed.isToolUseError ? 24 : 0)
            text: box.shownText
            textFormat: Text.PlainText
            size: 13
            wrapMode: Text.Wrap
            color: Theme.colors.box.error.text
        }
    }
}
