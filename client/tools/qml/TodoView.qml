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
        UiText {
            objectName: "todoItem"
            required property var modelData
            width: view.width
            topPadding: 2
            bottomPadding: 2
            text: modelData.mark + modelData.content
            textFormat: Text.PlainText
            size: 14
            wrapMode: Text.Wrap
            font.strikeout: modelData.struck
            color: modelData.colour === "#666" && Theme.dark ? "#9A9A9A" : modelData.colour
        }
    }
}
