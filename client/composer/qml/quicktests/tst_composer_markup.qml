import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Composer
import "../../../ui/qml/testing/screen_checks.js" as Checks

// Suggestion rows show names that come from agents and other people (a mention, a command): the markup in them
// is shown as written and nothing it names is fetched.
Item {
    id: window
    width: 900
    height: 600

    Component {
        id: composerComponent
        AgentInput {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: implicitHeight
            sync: fixture.sync
            sessionId: fixture.sessionId
            onChangeText: (text) => value = text
        }
    }
    // A text that asks for rich text: its picture is fetched, so once it is, any other would have been too.
    Component { id: controlComponent; UiText { textFormat: Text.RichText } }

    TestCase {
        name: "ComposerMarkup"
        when: windowShown

        function test_suggestionRowsShowMarkupAsText() {
            verify(fixture.available, "the stand-in server is running")
            fetchWatch.clear()
            const composer = createTemporaryObject(composerComponent, window,
                                                   { mentionCandidates: [fetchWatch.markup("named")] })
            composer.focusInput()
            tryVerify(() => findChild(composer, "composerField").textArea.activeFocus)
            keyClick("@")
            tryCompare(composer, "suggestionCount", 1)
            const panel = findChild(composer, "suggestionPanel")
            tryVerify(() => Checks.textsContaining(panel, "<img").length >= 1)

            createTemporaryObject(controlComponent, window, { text: "<img src=\"" + fetchWatch.url("control.png") + "\">" })
            tryVerify(() => fetchWatch.paths.indexOf("/control.png") >= 0)
            compare(Checks.fetchedBesides(fetchWatch.paths, "/control.png"), [])
            for (const text of Checks.textsContaining(panel, "<img"))
                compare(text.textFormat, Text.PlainText, text.text)
            compare(Checks.unnamedIconButtons(composer), [])
        }
    }
}
