import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Tools

// The message screen over a real sync engine signed in to the stand-in server: it loads its session's
// messages itself, follows a running call to its end, and goes back once loaded without its message.
Item {
    id: root
    width: 900
    height: 800

    Component {
        id: screenComponent
        MessageScreen { anchors.fill: parent; client: fixture }
    }

    // The frame's header as it shows a screen's title and right-hand parts.
    Component {
        id: headerComponent
        Header {
            property var screen: null
            width: root.width
            canGoBack: true
            title: "Message"
            titleItem: Loader {
                width: parent ? parent.width : 0
                visible: item !== null
                sourceComponent: screen ? screen.headerTitle : null
            }
            headerRight: screen ? screen.headerRight : null
        }
    }

    TestCase {
        name: "MessageScreenLive"
        when: windowShown

        readonly property int timeout: 20000

        function initTestCase() {
            verify(fixture.available, "the stand-in server did not start or sign in")
        }

        function kidsOf(item) {
            if (item.handled !== undefined && item.viewName !== undefined)
                return item.view ? [item.view] : []
            return item.children
        }

        function headerOf(screen) {
            return createTemporaryObject(headerComponent, root, { screen: screen })
        }

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const kids = kidsOf(item)
            for (let i = 0; i < kids.length; ++i) {
                const found = findNamed(kids[i], name)
                if (found)
                    return found
            }
            return null
        }

        function open(sessionId, messageId) {
            fixture.navigator.setCurrentPath("/session/" + sessionId + "/message/" + messageId)
            return createTemporaryObject(screenComponent, root, { routeParams: { id: sessionId, messageId: messageId } })
        }

        function test_1_missingMessageLoadsTheSessionThenGoesBack() {
            // Nobody has loaded this session's messages: the screen asks the sync engine for them.
            verify(!fixture.messagesLoaded(fixture.otherSessionId))
            const before = fixture.navigator.backCount
            const screen = open(fixture.otherSessionId, "no-such-message")
            verify(findNamed(screen, "loading").visible)
            compare(fixture.navigator.backCount, before)
            tryVerify(() => fixture.messagesLoaded(fixture.otherSessionId), timeout)
            tryCompare(fixture.navigator, "backCount", before + 1, timeout)
            verify(screen.model.gone)
        }

        function test_2_finishedCommand() {
            verify(fixture.loadMessages(fixture.sessionId))
            const id = fixture.commandMessageId(fixture.sessionId, "npm test")
            verify(id !== "")
            const screen = open(fixture.sessionId, id)
            tryVerify(() => screen.model.found && screen.bodyReady, timeout)
            compare(findNamed(headerOf(screen), "toolTitle").text, "Terminal")
            compare(findNamed(headerOf(screen), "toolSubtitle").text, "npm test")
            compare(findNamed(headerOf(screen), "statusIndicator").mark, "tick")
            tryVerify(() => findNamed(screen, "stdoutText") !== null)
            compare(findNamed(screen, "stdoutText").text, "12 passing")
            compare(findNamed(screen, "commandText").text, "npm test")
        }

        function test_3_runningCommandFollowsItsResult() {
            verify(fixture.loadMessages(fixture.sessionId))
            const id = fixture.commandMessageId(fixture.sessionId, "make all")
            verify(id !== "")
            const before = fixture.navigator.backCount
            const screen = open(fixture.sessionId, id)
            tryVerify(() => screen.model.found && screen.bodyReady, timeout)
            compare(findNamed(headerOf(screen), "statusIndicator").mark, "spinner")
            tryVerify(() => findNamed(screen, "commandView") !== null)
            // Still running: it has printed nothing yet, which is not "no output".
            verify(!findNamed(screen, "emptyOutputText").visible)

            fixture.finishTool(fixture.sessionId, "toolu_build", "built 3 targets")
            tryCompare(findNamed(headerOf(screen), "statusIndicator"), "mark", "tick", timeout)
            tryVerify(() => findNamed(screen, "stdoutText") && findNamed(screen, "stdoutText").text === "built 3 targets",
                      timeout)
            verify(findNamed(screen, "stdoutText").visible)
            compare(fixture.navigator.backCount, before)
        }
    }
}
