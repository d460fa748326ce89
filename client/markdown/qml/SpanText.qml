import QtQuick
import Tandry.Ui
import Tandry.Markdown

// One block's spans as selectable rich text. Links open through the program's opener.
TextEdit {
    id: edit

    property var spans: []
    property var spanStyle: ({})
    property real size: 16
    property real lineHeight: 24
    property int weight: -1
    property string face: Typography.body

    readOnly: true
    selectByMouse: true
    persistentSelection: false
    activeFocusOnTab: false
    wrapMode: TextEdit.Wrap
    // A block of one unstyled run, most of them, is drawn as plain text: the same letters without the
    // rich text's markup to write and read back.
    readonly property bool plainRun: spans.length === 1 && !spans[0].url && !spans[0].bold && !spans[0].italic
                                     && !spans[0].code
    textFormat: plainRun ? TextEdit.PlainText : TextEdit.RichText
    color: Theme.colors.text
    selectionColor: Theme.colors.textLink
    selectedTextColor: "white"
    font: Typography.font(face, size, 0, weight)
    text: plainRun ? spans[0].text : MarkdownFormat.html(spans, spanStyle)

    onLinkActivated: (link) => Links.open(link)

    FixedLineHeight { textDocument: edit.textDocument; lineHeight: edit.lineHeight }
    HoverHandler { cursorShape: edit.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor }
}
