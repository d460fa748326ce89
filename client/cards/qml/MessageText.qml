import QtQuick
import Tandry.Ui
import Tandry.Markdown

// A prompt's or reply's text. Given `plainBody` (the text, when it is one unstyled paragraph, as the chat's
// rows say), it is drawn as the markdown view draws such a paragraph, as a single block without the view's
// upkeep; most messages of a long session are such. Anything else is the markdown view.
Loader {
    id: body

    property string markdown
    property var plainBody: null
    property color linkColor: "transparent"

    signal optionPressed(string title)
    signal imagePressed(string src)

    sourceComponent: typeof plainBody === "string" ? plainText : richText

    Component {
        id: plainText
        SpanText {
            objectName: "plainBody"
            spans: [{ text: body.plainBody }]
            topPadding: 8
            bottomPadding: 8
        }
    }
    Component {
        id: richText
        MarkdownView {
            markdown: body.markdown
            linkColor: body.linkColor
            optionsPressable: true
            onOptionPressed: (title) => body.optionPressed(title)
            onImagePressed: (src) => body.imagePressed(src)
        }
    }
}
