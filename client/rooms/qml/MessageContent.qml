import QtQuick
import Tandry.Ui

// A message's text: plain text, with @mentions as chips and addresses as links when it has any. Every
// piece is plain text; words flow so chips and links sit inside the sentence.
Item {
    id: content

    property string text
    property var spans: []
    property color textColor: Theme.colors.rooms.text
    signal agentActivated(string agentId)

    readonly property bool plain: spans.length === 0 || (spans.length === 1 && spans[0].kind === "text")
    implicitHeight: plain ? plainText.implicitHeight : flow.implicitHeight

    function pieces() {
        const out = []
        for (const span of spans) {
            if (span.kind !== "text") {
                out.push(span)
                continue
            }
            const lines = span.text.split("\n")
            for (let l = 0; l < lines.length; ++l) {
                if (l > 0)
                    out.push({ kind: "break" })
                const words = lines[l].split(/(?<= )/)
                for (const w of words)
                    if (w !== "")
                        out.push({ kind: "text", text: w })
            }
        }
        return out
    }

    SelectableText {
        id: plainText
        visible: content.plain
        width: parent.width
        text: content.text
        color: content.textColor
        size: 15
    }
    Flow {
        id: flow
        visible: !content.plain
        width: parent.width
        Repeater {
            model: content.plain ? [] : content.pieces()
            Item {
                id: piece
                required property var modelData
                width: modelData.kind === "break" ? flow.width : label.implicitWidth + (chip ? 6 : 0)
                height: modelData.kind === "break" ? 0 : label.implicitHeight + (chip ? 2 : 0)
                readonly property bool chip: modelData.kind === "mention"
                readonly property bool link: modelData.kind === "link"
                Rectangle {
                    visible: piece.chip
                    anchors.fill: parent
                    radius: 4
                    color: Qt.alpha(piece.modelData.self ? Theme.colors.rooms.peach : Theme.colors.rooms.accent, 0.16)
                }
                UiText {
                    id: label
                    anchors.centerIn: parent
                    visible: piece.modelData.kind !== "break"
                    width: Math.min(implicitWidth, flow.width)
                    wrapMode: Text.WrapAnywhere
                    text: piece.modelData.text || ""
                    size: 15
                    weight: piece.chip && piece.modelData.self ? Font.Bold : -1
                    font.underline: piece.link
                    color: piece.chip ? (piece.modelData.self ? Theme.colors.rooms.peach : Theme.colors.rooms.accent)
                                      : piece.link ? Theme.colors.rooms.blue : content.textColor
                }
                PressArea {
                    visible: piece.link || (piece.chip && (piece.modelData.agentId || "") !== "")
                    enabled: visible
                    activeFocusOnTab: activeFocus || visible
                    radius: 4
                    name: piece.link ? "Open " + piece.modelData.href : "Edit " + (piece.modelData.text || "").slice(1)
                    onActivated: piece.link ? Links.open(piece.modelData.href) : content.agentActivated(piece.modelData.agentId)
                }
            }
        }
    }
}
