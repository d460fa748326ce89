import QtQuick
import Tandry.Ui
import Tandry.Tools

// A Codex diff: the file's name in a bar, then the diff read from the unified text.
Column {
    id: view

    property var tool: ({})
    property var metadata: null
    property var messages: []
    property var client: null
    readonly property var content: ToolViews.content("CodexDiffView", tool, metadata, messages)
    readonly property bool settingOn: client && client.storage
                                      ? client.storage.settings.showLineNumbersInToolViews === true : false

    Rectangle {
        visible: view.content.fileName !== ""
        x: -12
        width: view.width + 24
        height: visible ? fileName.implicitHeight + 17 : 0
        color: Theme.colors.surfaceHigh
        UiText {
            id: fileName
            objectName: "codexFileName"
            x: 16
            y: 8
            width: parent.width - 32
            text: view.content.fileName
            textFormat: Text.PlainText
            face: Typography.mono
            size: 13
            color: Theme.colors.textSecondary
            elide: Text.ElideMiddle
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.colors.divider }
    }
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
