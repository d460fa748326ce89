import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Rooms

// The Rooms voice bar and the composer's microphone over a stand-in voice agent object.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: fakeVoice
        QtObject {
            property string status: "disconnected"
            property string threadId: ""
            property string agentName: "Juno"
            property var calls: []
            function record(what) { calls = calls.concat([what]) }
            function openThread(id) { record("open " + id) }
            function closeThread(id) { record("close " + id) }
            function stop() { record("stop"); status = "disconnected"; threadId = "" }
            function toggle(id) { record("toggle " + id); status = "connecting"; threadId = id }
        }
    }
    Component {
        id: barAndComposer
        Column {
            property alias bar: bar
            property alias composer: composer
            property var voice: null
            property string threadId: "t1"
            width: 600
            spacing: 6
            RoomsVoiceBar { id: bar; width: parent.width; voice: parent.voice; threadId: parent.threadId }
            RoomComposer { id: composer; width: parent.width; voice: parent.voice; threadId: parent.threadId; placeholder: "Message Coder" }
        }
    }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "RoomsVoice"
        when: windowShown

        function make() {
            const voice = createTemporaryObject(fakeVoice, root)
            const view = createTemporaryObject(barAndComposer, root, { voice: voice })
            return { voice: voice, view: view }
        }

        function test_barShowsOnlyWhileItRunsForThisThread() {
            const t = make()
            const words = find(t.view.bar, "roomsVoiceWords")
            verify(!t.view.bar.visible)
            t.voice.status = "connecting"
            t.voice.threadId = "t2"
            verify(!t.view.bar.visible, "another thread's conversation")
            t.voice.threadId = "t1"
            verify(t.view.bar.visible)
            compare(words.text, "Juno connecting…")
            verify(find(t.view.bar, "roomsVoiceDot").isPulsing)
            t.voice.status = "connected"
            compare(words.text, "Juno is listening — full workspace in view")
            t.voice.status = "error"
            verify(!t.view.bar.visible)
        }

        function test_micStartsAndTheBarStops() {
            const t = make()
            const mic = find(t.view.composer, "micButton")
            verify(mic.visible)
            compare(mic.name, "Talk to Juno")
            mouseClick(mic)
            compare(t.voice.calls[t.voice.calls.length - 1], "toggle t1")
            verify(t.view.bar.visible)
            compare(mic.name, "Stop voice")
            verify(mic.checked)
            mouseClick(find(t.view.bar, "roomsVoiceStop"))
            compare(t.voice.calls[t.voice.calls.length - 1], "stop")
            verify(!t.view.bar.visible)
        }

        function test_theOpenThreadIsWhereTheAgentPosts() {
            const t = make()
            compare(t.voice.calls, ["open t1"])
            t.view.threadId = "t2"
            compare(t.voice.calls, ["open t1", "close t1", "open t2"])
            t.view.bar.open = false
            compare(t.voice.calls, ["open t1", "close t1", "open t2", "close t2"])
            t.view.bar.open = true
            t.view.destroy()
            tryVerify(() => t.voice.calls[t.voice.calls.length - 1] === "close t2")
        }

        function test_withoutAVoiceAgentNoMic() {
            const view = createTemporaryObject(barAndComposer, root, { voice: null })
            verify(!find(view.composer, "micButton").visible)
            verify(!view.bar.visible)
        }

        function test_micAndStopReachedByTab() {
            const t = make()
            t.voice.toggle("t1")
            t.voice.status = "connected"
            const stop = find(t.view.bar, "roomsVoiceStop")
            const mic = find(t.view.composer, "micButton")
            stop.forceActiveFocus()
            verify(stop.activeFocus)
            const seen = []
            for (let i = 0; i < 6 && !mic.activeFocus; ++i) {
                keyClick(Qt.Key_Tab)
                seen.push(root.Window.activeFocusItem ? root.Window.activeFocusItem.objectName : "")
            }
            verify(mic.activeFocus, "Tab order went " + seen.join(", "))
            keyClick(Qt.Key_Space)
            compare(t.voice.calls[t.voice.calls.length - 1], "toggle t1")
        }
    }
}
