import QtQuick
import Tandry.Ui
import Tandry.Markdown

// A very long reply in a window of fixed size, scrolled to `position` (0 to 1) of its length: the blocks
// made for that place must draw as the whole reply would.
Rectangle {
    id: page

    property string themeId: "light"
    property alias markdown: reply.markdown
    property real position: 0.6
    // A place in points from the top instead, when not negative.
    property real offset: -1

    color: Theme.colors.surface
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: reply.height + 48
        contentY: page.offset >= 0 ? page.offset : Math.max(0, (contentHeight - height) * page.position)
        MarkdownView {
            id: reply
            x: 24
            y: 24
            width: Math.min(flick.width - 48, 820)
            optionsPressable: true
        }
    }
}
