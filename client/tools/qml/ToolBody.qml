import QtQuick
import Tandry.Ui
import Tandry.Tools

// The view made for a tool call, when its tool has one: the card's view, or the message screen's full view.
// `handled` says whether there is one; without it the card or screen shows the generic input and output.
Item {
    id: body

    property var tool: ({})
    property var metadata: null
    property string sessionId
    property string messageId
    property var children: []
    property var client: null
    property bool fullView: false

    readonly property string viewName: ToolViews.viewFor(tool && tool.name ? tool.name : "", fullView)
    readonly property bool handled: viewName !== ""
    readonly property alias view: loader.item

    implicitWidth: 320
    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader
        width: body.width
        active: body.handled
        sourceComponent: {
            switch (body.viewName) {
            case "EditView": return editView
            case "EditViewFull": return editViewFull
            case "MultiEditView": return multiEditView
            case "MultiEditViewFull": return multiEditViewFull
            case "WriteView": return writeView
            case "TodoView": return todoView
            case "ExitPlanToolView": return planView
            case "TaskView": return taskView
            case "CodexDiffView": return codexDiffView
            case "BashViewFull": return bashViewFull
            default: return null
            }
        }
    }

    Component { id: editView; EditView { width: body.width; tool: body.tool; metadata: body.metadata; messages: body.children || []; client: body.client } }
    Component { id: editViewFull; EditViewFull { width: body.width; tool: body.tool; metadata: body.metadata; messages: body.children || []; client: body.client } }
    Component { id: multiEditView; MultiEditView { width: body.width; tool: body.tool; metadata: body.metadata; messages: body.children || []; client: body.client } }
    Component { id: multiEditViewFull; MultiEditViewFull { width: body.width; tool: body.tool; metadata: body.metadata; messages: body.children || []; client: body.client } }
    Component { id: writeView; WriteView { width: body.width; tool: body.tool; metadata: body.metadata; messages: body.children || []; client: body.client } }
    Component { id: todoView; TodoView { width: body.width; tool: body.tool; metadata: body.metadata; messages: body.children || []; client: body.client } }
    Component { id: planView; ExitPlanToolView { width: body.width; tool: body.tool; metadata: body.metadata; messages: body.children || []; client: body.client } }
    Component { id: taskView; TaskView { width: body.width; tool: body.tool; metadata: body.metadata; messages: body.children || []; client: body.client } }
    Component { id: codexDiffView; CodexDiffView { width: body.width; tool: body.tool; metadata: body.metadata; messages: body.children || []; client: body.client } }
    Component { id: bashViewFull; BashViewFull { width: body.width; tool: body.tool; metadata: body.metadata; messages: body.children || []; client: body.client } }
}
