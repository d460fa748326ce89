import QtQuick
import Tandry.Ui
import Tandry.Diff

// A unified diff of two texts: numbered lines with plus and minus marks, changed words highlighted, leading
// spaces as dots, and a header before every hunk but the first. Without a height of its own it is as tall as
// its rows, yet makes only the rows its window shows (a diff of 20,000 lines inside a card or a scrolled page
// costs a screenful of rows); given a smaller height, it scrolls its rows itself.
Rectangle {
    id: view

    property string oldText
    property string newText
    property int contextLines: 3
    // The store whose synced settings choose line numbers and wrapping, when set (tool views pass it).
    property var storage: null
    property bool showLineNumbers: storage ? storage.settings.showLineNumbersInToolViews === true : true
    property bool showPlusMinusSymbols: true
    property bool wrapLines: storage ? storage.settings.wrapLinesInDiffs === true : false
    property var style: ({})
    property real fontScaleX: 1
    readonly property alias model: diffModel

    implicitWidth: 480
    implicitHeight: rows.contentHeight
    // Whether a height smaller than the rows was given: then the rows scroll inside the view. Decided after
    // the change, since the list's height follows it.
    property bool scrollsItself: false
    function decideScrolling() {
        scrollsItself = height + 0.5 < rows.contentHeight
        rows.follow()
    }
    onHeightChanged: laterDecide.schedule()
    color: Theme.colors.surface
    clip: true

    readonly property var diffColours: Theme.colors.diff

    // Work put off until the change that asked for it is over; dropped with the view (a list may rebuild it).
    DeferredCall { id: laterDecide; onTriggered: view.decideScrolling() }
    DeferredCall { id: laterFollow; onTriggered: rows.follow() }

    DiffModel {
        id: diffModel
        oldText: view.oldText
        newText: view.newText
        contextLines: view.contextLines
        wrapLines: view.wrapLines
        dotColor: view.diffColours.leadingSpaceDot
        inlineAddedBg: view.diffColours.inlineAddedBg
        inlineAddedText: view.diffColours.inlineAddedText
        inlineRemovedBg: view.diffColours.inlineRemovedBg
        inlineRemovedText: view.diffColours.inlineRemovedText
    }

    VisibleSpan { id: span; item: view }

    ListView {
        id: rows
        objectName: "diffRows"
        // Never empty, or no row would ever be made and the view would stay without height.
        width: parent.width
        y: view.scrollsItself ? 0 : span.top
        height: Math.max(1, view.scrollsItself ? view.height : span.bottom - span.top)
        model: diffModel
        interactive: view.scrollsItself
        // No current row: a list keeps its current row made wherever it is scrolled.
        currentIndex: -1
        boundsBehavior: Flickable.StopAtBounds

        // As tall as its content, the list shows the rows under the window's part of the view; whatever
        // moves it otherwise (a new model) is put back. Set after the change that asked for it: moving the
        // list makes and drops rows, which moves its origin and height again, and answering that at once
        // would be a loop.
        function follow() {
            if (!view.scrollsItself && contentY !== originY + span.top)
                contentY = originY + span.top
        }
        onOriginYChanged: laterFollow.schedule()
        onContentHeightChanged: laterDecide.schedule()
        onContentYChanged: laterFollow.schedule()
        Connections { target: span; function onSpanChanged() { laterFollow.schedule() } }
        Component.onCompleted: follow()
        delegate: Loader {
            required property string kind
            required property string header
            required property string lineType
            required property string number
            required property string mark
            required property string content
            width: ListView.view.width
            sourceComponent: kind === "header" ? headerRow : lineRow

            Component {
                id: headerRow
                Rectangle {
                    objectName: "hunkHeader"
                    width: parent ? parent.width : 0
                    height: headerText.implicitHeight + 16
                    color: view.diffColours.hunkHeaderBg
                    Text {
                        id: headerText
                        x: 16
                        y: 8
                        width: parent.width - 32
                        text: header
                        textFormat: Text.PlainText
                        color: view.diffColours.hunkHeaderText
                        font: Typography.font(Typography.mono, 12)
                        elide: Text.ElideRight
                        transform: Scale { xScale: view.fontScaleX }
                    }
                }
            }

            Component {
                id: lineRow
                Rectangle {
                    objectName: "diffLine"
                    readonly property color textColour: lineType === "add" ? view.diffColours.addedText
                                                      : lineType === "remove" ? view.diffColours.removedText
                                                      : view.diffColours.contextText
                    width: parent ? parent.width : 0
                    height: Math.max(20, contentText.contentHeight)
                    color: lineType === "add" ? view.diffColours.addedBg
                         : lineType === "remove" ? view.diffColours.removedBg
                         : view.diffColours.contextBg
                    clip: true

                    // The number gutter reaches the row's left edge, over its padding.
                    Rectangle {
                        visible: view.showLineNumbers
                        width: 8 + numberText.implicitWidth * view.fontScaleX
                        height: parent.height
                        color: view.diffColours.lineNumberBg
                    }
                    Row {
                        x: 8
                        width: parent.width - 16
                        transform: Scale { xScale: view.fontScaleX }
                        Text {
                            id: numberText
                            objectName: "lineNumber"
                            visible: view.showLineNumbers
                            text: number
                            rightPadding: 4
                            height: 20
                            verticalAlignment: Text.AlignVCenter
                            color: view.diffColours.lineNumberText
                            font: Typography.font(Typography.mono, 13)
                        }
                        Text {
                            id: markText
                            objectName: "lineMark"
                            visible: view.showPlusMinusSymbols
                            text: mark
                            height: 20
                            verticalAlignment: Text.AlignVCenter
                            color: parent.parent.textColour
                            font: Typography.font(Typography.mono, 13)
                        }
                        Text {
                            id: contentText
                            objectName: "lineContent"
                            width: parent.width - (view.showLineNumbers ? numberText.implicitWidth : 0)
                                   - (view.showPlusMinusSymbols ? markText.implicitWidth : 0)
                            text: content
                            textFormat: Text.RichText
                            wrapMode: view.wrapLines ? Text.WrapAnywhere : Text.NoWrap
                            lineHeight: 20
                            lineHeightMode: Text.FixedHeight
                            verticalAlignment: Text.AlignVCenter
                            color: parent.parent.textColour
                            font: Typography.font(Typography.mono, 13)
                        }
                    }
                }
            }
        }
    }
}
