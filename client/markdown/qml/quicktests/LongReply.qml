import QtQuick
import Tandry.Ui
import Tandry.Markdown

// A long agent reply on the chat background, for the screenshot run.
Rectangle {
    id: page

    property string themeId: "light"
    property alias markdown: reply.markdown
    property real contentWidth: 720

    width: contentWidth + 48
    height: reply.height + 48
    color: Theme.colors.surface
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    MarkdownView {
        id: reply
        x: 24
        y: 24
        width: page.contentWidth
        optionsPressable: true
    }
}
