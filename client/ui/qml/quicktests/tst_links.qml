import QtQuick
import QtTest
import Tandry.Ui

Item {
    id: root
    width: 400
    height: 200

    Component {
        id: linkText
        UiText {
            textFormat: Text.RichText
            text: '<a href="https://example.com/docs">the docs</a>'
        }
    }

    TestCase {
        name: "Links"
        when: windowShown

        function test_clicked_link_goes_to_the_opener() {
            const text = createTemporaryObject(linkText, root)
            waitForRendering(text)
            mouseClick(text, 10, text.height / 2)
            tryCompare(linkRecorder, "lastUrl", "https://example.com/docs")
        }
    }
}
