import QtQuick
import Tandry.Ui
import Tandry.Tools

// An Edit call in its card: the old and new strings, without their shared indentation, as one diff.
Column {
    id: view

    property var tool: ({})
    property var metadata: null
    property var messages: []
    property var client: null
    readonly property var content: ToolViews.content("EditView", tool, metadata, messages)
    readonly property bool settingOn: client && client.storage
                                      ? client.storage.settings.showLineNumbersInToolViews === true : false

    ToolSectionView {
        fullWidth: true
        ToolDiffView {
            oldText: view.content.oldText
            newText: view.content.newText
            showLineNumbers: view.settingOn
            showPlusMinusSymbols: view.settingOn
            client: view.client
        }
    }
}
