import QtQuick
import Tandry.Ui
import Tandry.Markdown

// A message's markdown, drawn block by block (each block its own text, never one document for the whole
// message), then one video player per video linked anywhere in it. A text of a few blocks, most messages,
// makes them all at once, without a list's upkeep. A longer one is as tall as all its blocks but makes only
// those its window shows: a reply of megabytes costs a screenful of blocks, wherever it is scrolled (the
// height of blocks not yet made is estimated from those made). A block too long to lay out at once (a line of
// a hundred kilobytes, a code block of thousands of lines) comes in pieces, made like blocks.
Item {
    id: view

    property string markdown
    // When set, links take this colour and are underlined; otherwise they are in the theme's link colour.
    property color linkColor: "transparent"
    // Options are pressable only when someone listens to optionPressed.
    property bool optionsPressable: false

    signal optionPressed(string title)
    signal imagePressed(string src)
    // The pieces of a long code block scroll sideways together: one says how far, the others follow, and a
    // piece made later starts there.
    signal codeScrolled(int block, real x)
    property var codeOffsets: ({})
    onCodeScrolled: (block, x) => codeOffsets[block] = x

    readonly property int blockCount: blockModel.count
    readonly property var spanStyle: ({
        link: view.linkColor.a > 0 ? view.linkColor : Theme.colors.textLink,
        underline: view.linkColor.a > 0,
        codeBackground: Theme.colors.surfaceHighest,
        mono: "IBM Plex Mono"
    })
    // The height of the blocks, whichever way they are made.
    readonly property real blocksHeight: pagedList ? pagedList.contentHeight : whole.height

    implicitWidth: 300
    implicitHeight: blocksHeight + videos.implicitHeight

    MarkdownBlockModel { id: blockModel; markdown: view.markdown }

    // Most messages have a few blocks: they are made at once, one under the other.
    Column {
        id: whole
        width: view.width
        Repeater {
            model: view.paged ? null : blockModel
            delegate: blockDelegate
        }
    }

    // A long text's blocks are made only while in the window, by a list made while the text is that long.
    // It is made as soon as the model says so, before the model's rows arrive, so the column never makes them.
    property Item pagedList: null
    readonly property bool paged: blockModel.paged
    onPagedChanged: makeList()
    Component.onCompleted: makeList()
    function makeList() {
        if (paged && !pagedList) {
            pagedList = pagedBlocks.createObject(view)
        } else if (!paged && pagedList) {
            pagedList.model = null
            pagedList.destroy()
            pagedList = null
        }
    }

    Component {
        id: pagedBlocks
        ListView {
            id: blocks
            objectName: "markdownBlocks"
            width: view.width
            // Only the window's part of the view; never empty, or no block would be made to give it a height.
            y: span.top
            height: Math.max(1, span.bottom - span.top)
            interactive: false
            // No current row: a list keeps its current row made wherever it is scrolled.
            currentIndex: -1
            model: blockModel
            delegate: blockDelegate

            VisibleSpan { id: span; item: view }

            // The blocks under the window's part of the view. Where the view is scrolled to, the list shows
            // the same part of its content: the blocks there move only when the view does. The height of the
            // blocks not made is the list's estimate, which moves as blocks are made and added; the blocks in
            // sight stay where they are then (`drift` is how far that has put them from the estimate), until
            // the window reaches the view's start or end, or the first or the last block is made, whose place
            // is known exactly.
            // Set after the change that asked for it: moving the list makes and drops rows, which moves its
            // origin and height again, and answering that at once would be a loop.
            property real drift: 0
            property real spanTop: NaN // where the span began when the list last followed it
            function follow() {
                if (span.top === spanTop)
                    drift = contentY - originY - span.top
                else if (Math.abs(span.top - spanTop) > height)
                    drift = 0 // a jump: no block in sight stays in sight
                spanTop = span.top
                if (count === 0 || itemAtIndex(0) !== null || itemAtIndex(count - 1) !== null
                        || span.top <= 0 || span.bottom >= view.blocksHeight - 1)
                    drift = 0
                const target = originY + span.top + drift
                if (contentY !== target)
                    contentY = target
            }
            // Dropped with the view: a message scrolled out of the list is destroyed with this still queued.
            DeferredCall { id: laterFollow; onTriggered: blocks.follow() }
            onOriginYChanged: laterFollow.schedule()
            onContentYChanged: laterFollow.schedule()
            Connections { target: span; function onSpanChanged() { laterFollow.schedule() } }
            Component.onCompleted: follow()
        }
    }

    Component {
        id: blockDelegate
        Loader {
            width: view.width
            sourceComponent: {
                switch (model.kind) {
                case "header": return headerBlock
                case "code-block": return codeBlock
                case "horizontal-rule": return ruleBlock
                case "image": return imageBlock
                case "options": return optionsBlock
                case "blockquote": return quoteBlock
                case "numbered-list":
                case "list": return listBlock
                case "table": return tableBlock
                default: return textBlock
                }
            }

            Component {
                id: textBlock
                // A piece of a very long line is spaced as the line is: above its first piece, below its last.
                SpanText {
                    spans: model.spans
                    spanStyle: view.spanStyle
                    topPadding: model.part === "" || model.part === "first" ? 8 : 0
                    bottomPadding: model.part === "" || model.part === "last" ? 8 : 0
                }
            }
            Component {
                id: headerBlock
                SpanText {
                    readonly property int level: model.level
                    spans: model.spans
                    spanStyle: view.spanStyle
                    face: Typography.header
                    // The carried faces stop at semi-bold: the black weight of a first-level header would fall
                    // back to another family, so it is drawn semi-bold as well.
                    weight: 600
                    size: level === 2 ? 20 : 16
                    lineHeight: level === 3 ? 28 : 24
                    topPadding: level <= 3 ? 16 : (level === 4 ? 8 : 0)
                    bottomPadding: level <= 4 ? 8 : 0
                }
            }
            Component {
                id: codeBlock
                CodeBlock {
                    readonly property int row: index
                    code: model.code
                    language: model.language
                    part: model.part
                    openBrackets: model.openBrackets
                    widestLine: model.widestLine
                    wholeCode: () => blockModel.code(row)
                    blockIndex: model.block
                    scrollHost: view
                }
            }
            Component {
                id: ruleBlock
                Item {
                    implicitHeight: 17
                    Rectangle { y: 8; width: parent.width; height: 1; color: Theme.colors.divider }
                }
            }
            Component {
                id: imageBlock
                ImageBlock { src: model.src; alt: model.alt; onPressed: (src) => view.imagePressed(src) }
            }
            Component {
                id: optionsBlock
                OptionsBlock {
                    options: model.options
                    pressable: view.optionsPressable
                    onPressed: (title) => view.optionPressed(title)
                }
            }
            Component {
                id: quoteBlock
                QuoteBlock { lines: model.lines; quoteText: model.quoteText; spanStyle: view.spanStyle }
            }
            Component {
                id: listBlock
                ListBlock { items: model.items; spanStyle: view.spanStyle }
            }
            Component {
                id: tableBlock
                TableBlock {
                    readonly property int row: index
                    headers: model.headers
                    rows: model.rows
                    spanStyle: view.spanStyle
                    layoutFor: (available) => blockModel.columnWidths(row, available)
                }
            }
        }
    }

    Column {
        id: videos
        y: view.blocksHeight
        width: view.width
        Repeater {
            model: blockModel.videoIds
            YouTubeEmbed { width: view.width; videoId: modelData }
        }
    }
}
