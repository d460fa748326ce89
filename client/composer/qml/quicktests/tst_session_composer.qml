import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Composer

// The session screen's composer against a session of the stand-in server: a message with a picture reaches
// the companion, the composer empties, and the memory form drops attachments.
Item {
    id: window
    width: 900
    height: 600

    property var client: ({ sync: fixture.sync, analytics: analytics, voice: voice, storage: voiceStore })
    QtObject {
        id: analytics
        property var events: []
        function capture(name, properties) { events.push(name) }
    }
    // The voice runtime's side of the microphone: what was asked of it, and its assistant's failed starts.
    QtObject {
        id: voice
        property var toggled: []
        readonly property QtObject assistant: QtObject { signal startFailed(string sessionId) }
        function toggleForSession(sessionId) { toggled.push(sessionId) }
    }
    QtObject { id: voiceStore; property string realtimeStatus: "disconnected" }

    Component {
        id: composerComponent
        SessionComposer {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: implicitHeight
            client: window.client
            sessionId: fixture.sessionId
        }
    }

    TestCase {
        name: "SessionComposer"
        when: windowShown

        function userTexts() {
            return fixture.received(fixture.sessionId).map((r) => (r.content || {}).text)
        }

        function test_sendsAMessageWithAPicture() {
            verify(fixture.available, "the stand-in server is running")
            analytics.events = []
            const composer = createTemporaryObject(composerComponent, window)
            composer.focusInput()
            composer.model.addImages([fixture.makeImage(2000, 1000, "#3366cc")])
            tryCompare(composer.model.images, "length", 1, 10000)
            compare(composer.input.attachedImages.length, 1)
            for (const c of "look at this")
                keyClick(c)
            compare(composer.value, "look at this")
            keyClick(Qt.Key_Return)
            compare(composer.value, "")
            compare(composer.input.text, "")
            compare(composer.model.images.length, 0)
            compare(analytics.events, ["message_sent"])
            tryVerify(() => userTexts().indexOf("look at this") >= 0, 15000)
            const record = fixture.received(fixture.sessionId).find((r) => (r.content || {}).text === "look at this")
            compare(record.images.length, 1)
            compare(record.images[0].mimeType, "image/jpeg")
            verify(record.images[0].data.length > 100)
        }

        function test_memoryFormDropsAttachments() {
            const composer = createTemporaryObject(composerComponent, window)
            composer.focusInput()
            composer.model.addFiles([fixture.makeFile("notes.txt", 20)])
            tryCompare(composer.model.files, "length", 1, 10000)
            for (const c of "# prefer tabs")
                keyClick(c)
            keyClick(Qt.Key_Escape) // no list to close; the text stays whatever Escape does
            keyClick(Qt.Key_Return)
            compare(composer.model.files.length, 0)
            tryVerify(() => userTexts().indexOf("/memory prefer tabs") >= 0, 15000)
            const record = fixture.received(fixture.sessionId).find((r) => (r.content || {}).text === "/memory prefer tabs")
            verify(record.files === undefined)
        }

        function test_attachmentOnlyGoesWithTheSendButton() {
            const composer = createTemporaryObject(composerComponent, window)
            composer.focusInput()
            composer.model.addFiles([fixture.makeFile("data.csv", 30)])
            tryCompare(composer.model.files, "length", 1, 10000)
            keyClick(Qt.Key_Return) // a blank text: a new line, nothing sent
            compare(composer.model.files.length, 1)
            compare(composer.input.text, "\n")
            mouseClick(findChild(composer.input, "sendButton"))
            compare(composer.model.files.length, 0)
            tryVerify(() => fixture.received(fixture.sessionId).some((r) => r.files !== undefined && r.files.length === 1 && r.files[0].name === "data.csv"), 15000)
        }

        function test_attachmentOnlyGoesByKeyboard() {
            const composer = createTemporaryObject(composerComponent, window)
            composer.focusInput()
            composer.model.addFiles([fixture.makeFile("keys.csv", 30)])
            tryCompare(composer.model.files, "length", 1, 10000)
            const send = findChild(composer.input, "sendButton")
            for (let i = 0; i < 8 && !send.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(send.activeFocus, "Tab reaches the send button")
            compare(composer.input.text, "")
            keyClick(Qt.Key_Space)
            compare(composer.model.files.length, 0)
            tryVerify(() => fixture.received(fixture.sessionId).some((r) => r.files !== undefined && r.files.length === 1 && r.files[0].name === "keys.csv"), 15000)
        }

        // Nothing the user wrote is thrown away when the session cannot take the message.
        function test_unknownSessionKeepsTheDraft() {
            const composer = createTemporaryObject(composerComponent, window, { sessionId: "no-such-session" })
            composer.focusInput()
            composer.model.addFiles([fixture.makeFile("kept.txt", 10)])
            tryCompare(composer.model.files, "length", 1, 10000)
            for (const c of "keep me")
                keyClick(c)
            keyClick(Qt.Key_Return)
            compare(composer.value, "keep me")
            compare(composer.input.text, "keep me")
            compare(composer.model.files.length, 1)
        }

        function test_tooBigFilesAreSkippedWithAnAlert() {
            const composer = createTemporaryObject(composerComponent, window)
            const spy = createTemporaryObject(spyComponent, window, { target: composer.model })
            composer.model.addDropped([fixture.makeFile("huge.pdf", 20000000), fixture.makeImage(300, 200, "red")])
            spy.wait(10000)
            compare(spy.signalArguments[0][1], "Skipped (over 12 MB): huge.pdf")
            compare(composer.model.images.length, 1)
            compare(composer.model.files.length, 0)
        }

        // The microphone (the send button of an empty composer) hands every press to the voice runtime, which
        // starts or ends the conversation; a start that fails for this session shows the alert.
        function test_microphoneTogglesVoiceAndReportsAFailedStart() {
            const composer = createTemporaryObject(composerComponent, window)
            voice.toggled = []
            const send = findChild(composer.input, "sendButton")
            verify(send.micMode)
            mouseClick(send)
            voiceStore.realtimeStatus = "connected"
            verify(composer.input.isMicActive)
            mouseClick(send) // drawn as the arrow now, still the microphone's action
            compare(voice.toggled, [fixture.sessionId, fixture.sessionId])
            voiceStore.realtimeStatus = "disconnected"

            Modal.mounted = true
            voice.assistant.startFailed("another-session")
            compare(Modal.count, 0)
            voice.assistant.startFailed(fixture.sessionId)
            compare(Modal.count, 1)
            compare(Modal.top.title, "Error")
            compare(Modal.top.message, "Failed to start voice session")
            Modal.hideAll()
            Modal.mounted = false
        }

        Component {
            id: spyComponent
            SignalSpy { signalName: "alert" }
        }
    }
}
