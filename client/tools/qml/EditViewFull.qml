import QtQuick
import Tandry.Ui
import Tandry.Tools

// An Edit call on the message screen: the same diff across the whole width, numbered and marked.
Column {
    id: view

    property var tool: ({})
    property var metadata: null
    property var messages: []
    property var client: null
    readonly property var content: ToolViews.content("EditViewFull", tool, metadata, messages)

    ToolSectionView {
        fullWidth: true
        bleed: 0
        ToolDiffView {
            oldText: view.content.oldText
            newText: view.content.newText
            showLineNumbers: true
            showPlusMinusSymbols: true
            client: view.client
        }
    }
}
