import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Session
import "../../../../ui/qml/testing/screen_checks.js" as Checks

// A session's name, folder and host come from the companion: the header and the empty state show the markup
// in them as written, and fetch nothing it names.
Item {
    id: root
    width: 900
    height: 700

    Component { id: screenComponent; SessionScreen { anchors.fill: parent } }
    // A text that asks for rich text: its picture is fetched, so once it is, any other would have been too.
    Component { id: controlComponent; UiText { textFormat: Text.RichText } }

    TestCase {
        name: "SessionMarkup"
        when: windowShown

        function test_headerAndEmptyStateShowMarkupAsText() {
            verify(fixture.available, "the stand-in server is not running")
            fetchWatch.clear()
            const id = fixture.makeNamedSession(fetchWatch.markup("named"))
            verify(id !== "")
            const screen = createTemporaryObject(screenComponent, root, { routeParams: { id: id }, client: fixture })
            // The header's title and subtitle, and the empty state's host and folder.
            tryVerify(() => Checks.textsContaining(screen, "<img").length >= 4, 10000)

            createTemporaryObject(controlComponent, root, { text: "<img src=\"" + fetchWatch.url("control.png") + "\">" })
            tryVerify(() => fetchWatch.paths.indexOf("/control.png") >= 0)
            compare(Checks.fetchedBesides(fetchWatch.paths, "/control.png"), [])
            for (const text of Checks.textsContaining(screen, "<img"))
                compare(text.textFormat, Text.PlainText, text.text)
            compare(Checks.unnamedIconButtons(screen), [])
        }
    }
}
