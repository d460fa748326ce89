import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Frame
import "../../../ui/qml/testing/screen_checks.js" as Checks

// Names, folders and machine names come from the server and other people: the session list and the palette
// show the markup in them as it is written, and fetch nothing it names.
Item {
    id: root
    width: 1280
    height: 800

    Component { id: frameComponent; AppFrame { anchors.fill: parent; client: testClient } }
    // A text that asks for rich text: its picture is fetched, so once it is, any other would have been too.
    Component { id: controlComponent; UiText { textFormat: Text.RichText } }

    TestCase {
        name: "Markup"
        when: windowShown

        function test_sessionListAndPaletteShowMarkupAsText() {
            testClient.reset()
            fetchWatch.clear()
            const name = fetchWatch.markup("named")
            testClient.seedNamed(name)
            const frame = createTemporaryObject(frameComponent, root)
            tryVerify(() => findChild(frame, "sessionRow:named1") !== null)
            // The live row's name, its folder in the project header and the finished row's name and folder.
            tryVerify(() => Checks.textsContaining(findChild(frame, "sidebar"), "<img").length >= 4)

            testClient.storage.setLocalSetting("commandPaletteEnabled", true)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            let palette = null
            tryVerify(() => (palette = findChild(frame, "commandPalette")) !== null)
            tryVerify(() => findChild(palette, "paletteInput").activeFocus)
            for (const letter of "named")
                keyClick(letter)
            // Both sessions' names and folders in the palette's recent sessions.
            tryVerify(() => Checks.textsContaining(palette, "<img").length >= 4)

            createTemporaryObject(controlComponent, root, { text: "<img src=\"" + fetchWatch.url("control.png") + "\">" })
            tryVerify(() => fetchWatch.paths.indexOf("/control.png") >= 0)
            compare(Checks.fetchedBesides(fetchWatch.paths, "/control.png"), [])
            for (const text of Checks.textsContaining(frame, "<img").concat(Checks.textsContaining(palette, "<img")))
                compare(text.textFormat, Text.PlainText, text.text)
            compare(Checks.unnamedIconButtons(frame), [])
        }
    }
}
