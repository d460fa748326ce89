import QtQuick
import Tandry.Ui
import Tandry.Markdown

// A short reply with a video link, in a window of fixed size, whose player the picture program presses. The
// thumbnail and the player page come from the given (loopback) origins.
Rectangle {
    id: page

    property string themeId: "light"
    property string thumbnailOrigin
    property string embedOrigin
    property alias markdown: reply.markdown

    function player() {
        const find = (item) => {
            if (item.hasOwnProperty("videoId"))
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i])
                if (found)
                    return found
            }
            return null
        }
        return find(reply)
    }
    function press() { player().play() }
    // Whether the pressed player's page has loaded.
    function isLoaded() {
        const found = player()
        return found !== null && found.frame !== null && found.frame.loadProgress === 100
    }

    color: Theme.colors.surface
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    onThumbnailOriginChanged: MarkdownFormat.thumbnailOrigin = thumbnailOrigin
    onEmbedOriginChanged: MarkdownFormat.embedOrigin = embedOrigin
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    MarkdownView {
        id: reply
        x: 24
        y: 24
        width: Math.min(page.width - 48, 820)
    }
}
