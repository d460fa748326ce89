import QtQuick
import Tandry.Ui
import Tandry.Tools
import Tandry.Markdown

// An ExitPlanMode call: the proposed plan as markdown ("<empty>" when there is none).
Column {
    id: view

    property var tool: ({})
    property var metadata: null
    property var messages: []
    property var client: null
    readonly property var content: ToolViews.content("ExitPlanToolView", tool, metadata, messages)

    ToolSectionView {
        Item {
            width: parent.width
            height: Math.max(0, plan.height - 10)
            MarkdownView {
                id: plan
                objectName: "plan"
                x: 8
                y: -10
                width: parent.width - 16
                markdown: view.content.plan || ""
            }
        }
    }
}
