import QtQuick
import QtQuick.Controls as QQC
import QtTest
import Tandry.Ui

// Emoji (reactions, the log's marks, an agent's reply) are drawn in colour in every face of the kit and in
// Qt's own controls, not as empty boxes or grey outlines.
Rectangle {
    id: root
    width: 400
    height: 200
    color: "white"

    Component { id: kitText; UiText { color: "black" } }
    Component { id: plainText; Text { color: "black" } }
    Component { id: menuItem; QQC.MenuItem { width: 200 } }

    TestCase {
        name: "Emoji"
        when: windowShown

        // The pixels of `item` that are clearly coloured: no grey, black or white glyph has any.
        function colouredPixels(item) {
            const image = grabImage(item)
            let count = 0
            for (let x = 0; x < image.width; ++x) {
                for (let y = 0; y < image.height; ++y) {
                    const c = image.pixel(x, y)
                    const spread = Math.max(c.r, c.g, c.b) - Math.min(c.r, c.g, c.b)
                    if (spread > 0.35)
                        ++count
                }
            }
            return count
        }

        function test_emojiAreDrawnInColour_data() {
            const rows = []
            for (const face of [Typography.body, Typography.header, Typography.mono, Typography.defaultFace("italic")])
                for (const emoji of ["👍", "🎉", "🔥", "❤️", "✅"])
                    rows.push({ tag: face + " " + emoji, face: face, emoji: emoji })
            return rows
        }
        function test_emojiAreDrawnInColour(data) {
            const text = createTemporaryObject(kitText, root, { text: data.emoji, face: data.face, size: 32 })
            waitForRendering(text)
            verify(text.implicitWidth > 16, "the glyph takes room: " + text.implicitWidth)
            const coloured = colouredPixels(text)
            verify(coloured > 60, "coloured pixels: " + coloured)
        }

        // Text with no face of the kit's (Qt's default font), and the items of Qt's menus (the Rooms actions
        // menu lists the reactions). The heart is the hard one: system faces have a grey one.
        function test_emojiOutsideTheKitsFacesAreInColour_data() {
            return [{ tag: "👍", emoji: "👍" }, { tag: "❤️", emoji: "❤️" }]
        }
        function test_emojiOutsideTheKitsFacesAreInColour(data) {
            const text = createTemporaryObject(plainText, root, { text: data.emoji, "font.pixelSize": 32 })
            waitForRendering(text)
            verify(colouredPixels(text) > 60, "plain text")
            const item = createTemporaryObject(menuItem, root, { text: data.emoji, "font.pixelSize": 24 })
            waitForRendering(item)
            verify(colouredPixels(item) > 30, "menu item")
        }
    }
}
