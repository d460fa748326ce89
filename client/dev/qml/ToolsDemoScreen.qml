import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Cards

// Tool views (/dev/tools2): example tool calls shown in the tool views, with a filter by name, the permission
// states and every status. Nothing here reaches a server.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    property string filter: ""
    readonly property double now: Date.now()

    color: Theme.colors.groupped.background

    function call(id, name, state, input, extra) {
        const t = { name: name, state: state, input: input, createdAt: now - 8000, startedAt: now - 8000,
                    completedAt: state === "running" ? null : now, description: null }
        for (const key in extra || {})
            t[key] = extra[key]
        return { kind: "tool-call", id: id, createdAt: now, tool: t, children: [] }
    }

    readonly property var examples: [
        call("read", "Read", "completed", { file_path: "src/parser/tokenizer.ts" }, { result: "export function tokenize(text: string) {\n  return text.split(/\\s+/)\n}\n" }),
        call("edit", "Edit", "completed", { file_path: "src/parser/tokenizer.ts", old_string: "split(/\\s+/)", new_string: "split(/\\s+/).filter(Boolean)" }, { result: "ok" }),
        call("bash", "Bash", "running", { command: "npm test -- --watch=false", description: "Run the tests" }, {}),
        call("search", "Grep", "completed", { pattern: "tokenize", path: "src" }, { result: "src/parser/tokenizer.ts\nsrc/parser/index.ts" }),
        call("write", "Write", "completed", { file_path: "notes/plan.md", content: "# Plan\n\n- tokenizer\n- parser\n" }, { result: "ok" }),
        call("glob", "Glob", "completed", { pattern: "**/*.test.ts" }, { result: "src/parser/tokenizer.test.ts" }),
        call("fetch", "WebFetch", "error", { url: "https://example.com/api" }, { result: "Error: the host refused the connection" }),
        call("todo", "TodoWrite", "completed", { todos: [{ content: "Fix tokenizer", status: "completed" }, { content: "Write tests", status: "in_progress" }] }, { result: "ok" })
    ]
    readonly property var permissions: [
        call("p-pending", "Bash", "running", { command: "rm -rf build" }, { permission: { id: "p1", status: "pending" } }),
        call("p-approved", "Bash", "completed", { command: "git status" }, { result: "clean", permission: { id: "p2", status: "approved" } }),
        call("p-denied", "Edit", "error", { file_path: "src/a.ts", old_string: "a", new_string: "b" }, { result: "The user refused", permission: { id: "p3", status: "denied" } }),
        call("p-canceled", "Write", "error", { file_path: "src/b.ts", content: "" }, { result: "Canceled", permission: { id: "p4", status: "canceled" } })
    ]
    readonly property var statuses: [
        { label: "running", icon: "", colour: "#007AFF" },
        { label: "completed", icon: "ionicons/checkmark-circle", colour: "#34C759" },
        { label: "error", icon: "ionicons/close-circle", colour: "#FF3B30" },
        { label: "denied", icon: "ionicons/remove-circle-outline", colour: "#FF9500" },
        { label: "canceled", icon: "ionicons/stop-circle", colour: "#8E8E93" }
    ]
    function matches(message) {
        const needle = filter.trim().toLowerCase()
        return needle === "" || message.tool.name.toLowerCase().indexOf(needle) >= 0
    }
    readonly property var shown: examples.filter(m => matches(m))

    ItemList {
        anchors.fill: parent
        ItemGroup {
            title: "Filter"
            Item {
                width: parent.width
                height: field.height + 20
                DemoTextField {
                    id: field
                    objectName: "toolFilter"
                    x: 16; y: 10
                    width: parent.width - 32
                    placeholderText: "Filter by tool name"
                    Accessible.name: "Filter by tool name"
                    onTextChanged: screen.filter = text
                }
            }
        }
        ItemGroup {
            objectName: "toolExamples"
            title: "Tool Calls (" + screen.shown.length + ")"
            // Filtering hides the views rather than building them again.
            Repeater {
                model: screen.examples
                MessageView { required property var modelData; visible: screen.matches(modelData); width: parent ? parent.width : 0; message: modelData; sessionId: "demo-tools" }
            }
            ItemRow { visible: screen.shown.length === 0; title: "No tool matches"; showChevron: false }
        }
        ItemGroup {
            title: "Permission States"
            Repeater {
                model: screen.permissions
                MessageView { required property var modelData; width: parent ? parent.width : 0; message: modelData; sessionId: "demo-tools" }
            }
        }
        ItemGroup {
            title: "Status Icons"
            Repeater {
                model: screen.statuses
                ItemRow {
                    required property var modelData
                    title: modelData.label
                    showChevron: false
                    loading: modelData.icon === ""
                    leftElement: modelData.icon === "" ? null : iconOf
                    readonly property Component iconOf: Component { Icon { name: modelData.icon; color: modelData.colour; size: 28; x: 2; y: 2 } }
                }
            }
        }
    }
}
