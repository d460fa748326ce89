import QtQuick
import Tandry.Ui
import Tandry.Tools

// A Write call in its card: the new file, every line added ("<no contents>" when the call gave none).
Column {
    id: view

    property var tool: ({})
    property var metadata: null
    property var messages: []
    property var client: null
    readonly property var content: ToolViews.content("WriteView", tool, metadata, messages)
    readonly property bool settingOn: client && client.storage
                                      ? client.storage.settings.showLineNumbersInToolViews === true : false

    ToolSectionView {
        fullWidth: true
        ToolDiffView {
            oldText: ""
            newText: view.content.newText
            showLineNumbers: view.settingOn
            showPlusMinusSymbols: view.settingOn
            client: view.client
        }
    }
}
