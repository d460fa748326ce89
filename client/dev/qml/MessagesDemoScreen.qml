import QtQuick
import Tandry.Ui
import Tandry.Cards

// Message demos (/dev/messages-demo): a fixed set of sample messages of every kind, drawn by the message view.
// The samples live in this screen only; nothing reaches the store or a server.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property string title: "Message Demos"
    readonly property double now: Date.now()

    color: Theme.colors.surface

    function tool(id, name, state, input, extra) {
        const t = { name: name, state: state, input: input, createdAt: now - 5000, startedAt: now - 5000,
                    completedAt: state === "running" ? null : now, description: null }
        for (const key in extra || {})
            t[key] = extra[key]
        return { kind: "tool-call", id: id, createdAt: now, tool: t, children: [] }
    }

    // Newest first, as the inverted list shows them.
    readonly property var samples: [
        { kind: "agent-text", id: "a3", createdAt: now, text: "All tests pass now. The tokenizer drops empty tokens, and a test covers it:\n\n```ts\nexpect(tokenize(\"a  b\")).toEqual([\"a\", \"b\"])\n```" },
        tool("t2", "Bash", "completed", { command: "npm test" }, { result: "Tests: 12 passed, 12 total" }),
        tool("t1", "Edit", "completed", { file_path: "src/tokenizer.ts", old_string: "split(/\\s+/)", new_string: "split(/\\s+/).filter(Boolean)" }, { result: "ok" }),
        { kind: "agent-event", id: "e1", createdAt: now, event: { type: "message", message: "Context compacted" } },
        { kind: "agent-text", id: "a1", createdAt: now, text: "I'll look at the tokenizer first. It splits on **white space** but keeps the empty strings between two spaces." },
        { kind: "user-text", id: "u1", createdAt: now, text: "The tokenizer returns empty tokens for double spaces. Can you fix it?" }
    ]

    ListView {
        id: list
        objectName: "messagesList"
        anchors.fill: parent
        clip: true
        verticalLayoutDirection: ListView.BottomToTop
        topMargin: 16
        bottomMargin: 16
        model: screen.samples
        delegate: MessageView {
            required property var modelData
            width: ListView.view.width
            message: modelData
            sessionId: "demo-messages-session"
        }
    }
}
