import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Voice

Item {
    id: top
    width: 800
    height: 600

    // Stands in for the client: the store's status and the voice assistant's stop.
    QtObject {
        id: fakeClient
        property QtObject storage: QtObject { property string realtimeStatus: "disconnected" }
        property QtObject voice: QtObject {
            property int stops: 0
            function stop() { stops += 1; fakeClient.storage.realtimeStatus = "disconnected" }
            property QtObject assistant: QtObject {
                property bool canRetry: false
                property int retries: 0
                function retry() { retries += 1; fakeClient.storage.realtimeStatus = "connecting" }
            }
        }
    }

    VoiceStatusBar { id: full; width: 800; client: fakeClient }
    VoiceStatusBar { id: side; y: 100; width: 260; variant: "sidebar"; client: fakeClient }

    TestCase {
        name: "VoiceStatusBar"
        when: windowShown

        function init() {
            fakeClient.voice.stops = 0
            fakeClient.voice.assistant.retries = 0
            fakeClient.voice.assistant.canRetry = false
            fakeClient.storage.realtimeStatus = "disconnected"
        }

        function test_wordsInEachStatus_data() {
            return [
                { tag: "disconnected", status: "disconnected", words: "", height: 0, tap: false },
                { tag: "connecting", status: "connecting", words: "Connecting...", height: 32, tap: true },
                { tag: "connected", status: "connected", words: "Voice Assistant Active", height: 32, tap: true },
                { tag: "error", status: "error", words: "Connection Error", height: 32, tap: false },
                { tag: "other", status: "reconnecting", words: "Voice Assistant", height: 32, tap: false },
            ]
        }
        function test_wordsInEachStatus(data) {
            fakeClient.storage.realtimeStatus = data.status
            compare(full.visible, data.words !== "")
            compare(full.implicitHeight, data.height)
            compare(findChild(full, "voiceWords").text, data.words)
            compare(findChild(full, "tapToEnd").visible, data.tap)
            compare(findChild(side, "voiceClose").visible, data.tap)
            compare(findChild(full, "voiceDot").isPulsing, data.status === "connecting")
        }

        function test_tapEndsTheConversation() {
            fakeClient.storage.realtimeStatus = "connected"
            mouseClick(full)
            compare(fakeClient.voice.stops, 1)
            compare(full.visible, false)
        }

        function test_keyboardAndCloseMarkEndIt() {
            fakeClient.storage.realtimeStatus = "connecting"
            full.children[0].forceActiveFocus()
            verify(full.children[0].activeFocus)
            keyClick(Qt.Key_Return)
            compare(fakeClient.voice.stops, 1)
            fakeClient.storage.realtimeStatus = "connected"
            mouseClick(findChild(side, "voiceClose"))
            compare(fakeClient.voice.stops, 2)
        }

        // A failed start says so until the user dismisses it (no conversation, the bar goes) or tries again.
        function test_aFailedStartIsDismissedOrTriedAgain_data() {
            return [{ tag: "full", bar: "full" }, { tag: "sidebar", bar: "side" }]
        }
        function test_aFailedStartIsDismissedOrTriedAgain(data) {
            const bar = data.bar === "full" ? full : side
            fakeClient.storage.realtimeStatus = "error"
            compare(findChild(bar, "voiceWords").text, "Connection Error")
            verify(findChild(bar, "voiceDismiss").visible)
            verify(!findChild(bar, "voiceRetry").visible)
            compare(findChild(bar, "voiceDismiss").name, "Dismiss")
            mouseClick(findChild(bar, "voiceDismiss"))
            compare(fakeClient.voice.stops, 1)
            compare(fakeClient.storage.realtimeStatus, "disconnected")
            compare(bar.visible, false)

            fakeClient.voice.assistant.canRetry = true
            fakeClient.storage.realtimeStatus = "error"
            verify(findChild(bar, "voiceRetry").visible)
            findChild(bar, "voiceRetry").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(fakeClient.voice.assistant.retries, 1)
            compare(findChild(bar, "voiceWords").text, "Connecting...")
            verify(!findChild(bar, "voiceRetry").visible)
            verify(!findChild(bar, "voiceDismiss").visible)
        }

        function test_anErrorIsNotEndedByATap() {
            fakeClient.storage.realtimeStatus = "error"
            mouseClick(full)
            compare(fakeClient.voice.stops, 0)
            compare(full.visible, true)
        }
    }
}
