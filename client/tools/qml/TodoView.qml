import QtQuick
import Tandry.Ui
import Tandry.Tools

// A TodoWrite call: the list, each item ticked and struck through when done, blue while in progress.
Column {
    id: view

    property var tool: ({})
    property var metadata: null
    property var messages: []
    property var client: null
    readonly property var content: ToolViews.content("TodoView", tool, metadata, messages)
    readonly property var todos: content.todos || []

    spacing: 4
    bottomPadding: todos.length > 0 ? 8 : 0

    Repeater {
        model: view.todos
        Text {
            objectName: "todoItem"
            required property var modelData
            readonly property font face: Typography.font(Typography.body, 14)
            width: view.width
            topPadding: 2
            bottomPadding: 2
            text: modelData.mark + modelData.content
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            // Set one by one: a whole font here would lose the strike-through.
            font.family: face.family
            font.pixelSize: 14
            font.strikeout: modelData.struck
            color: modelData.colour === "#666" && Theme.dark ? "#9A9A9A" : modelData.colour
        }
    }
}
