import QtQuick
import QtQuick.Controls as QQC
import QtTest
import Tandry.Ui
import Tandry.Session

// The session screen over a client signed in to the stand-in: opening a session, following and keeping place
// in its messages, sending from the composer, the draft, the update pill and the time reveal.
Item {
    id: root
    width: 900
    height: 700

    Component { id: signalSpy; SignalSpy {} }
    Component { id: stackComponent; QQC.StackView { anchors.fill: parent } }
    Component { id: coverComponent; Rectangle { color: "white" } }
    Component { id: modalHostComponent; ModalHost {} }
    Component {
        id: screenComponent
        SessionScreen { anchors.fill: parent }
    }
    // A stack view sizes what it holds: anchors there would fight it.
    Component { id: stackedScreenComponent; SessionScreen {} }

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const children = item.children || []
        for (let i = 0; i < children.length; ++i) {
            const found = findNamed(children[i], name)
            if (found)
                return found
        }
        if (item.contentItem && item.contentItem !== item) {
            const found = findNamed(item.contentItem, name)
            if (found)
                return found
        }
        return null
    }

    function rowsShown(list) {
        let count = 0
        const children = list.contentItem.children
        for (let i = 0; i < children.length; ++i)
            if (children[i].messageId !== undefined)
                ++count
        return count
    }

    TestCase {
        name: "SessionScreen"
        when: windowShown

        function typeText(text) {
            for (let i = 0; i < text.length; ++i) {
                const c = text[i]
                if (c === " ")
                    keyClick(Qt.Key_Space)
                else
                    keyClick(c)
            }
        }

        function open(sessionId) {
            const screen = createTemporaryObject(screenComponent, root, { routeParams: { id: sessionId }, client: fixture })
            verify(screen)
            return screen
        }
        function openWithList(sessionId) {
            const screen = open(sessionId)
            tryVerify(() => screen.chatList !== null && screen.chatList.count > 0, 20000)
            return screen
        }

        function initTestCase() {
            verify(fixture.available, "the stand-in server is not running")
        }

        function test_opensTheSessionWithItsMessagesAndFocusedComposer() {
            const screen = openWithList(fixture.sessionId)
            compare(screen.model.state, "body")
            compare(screen.model.title, "Tokenizer keeps whitespace")
            verify(screen.model.subtitle.endsWith("tokenizer"))
            tryVerify(() => screen.chatList.count >= 9, 10000)
            const field = findNamed(screen, "composerField")
            verify(field, "the real composer stands at the foot")
            tryVerify(() => field.textArea.activeFocus, 3000)
            // The oldest message carries the day's separator; the newest sits just above the composer.
            const list = screen.chatList
            verify(list.distanceFromNewest <= 10)
            tryCompare(list, "settling", false) // the rows have settled at the newest end
            verify(list.distanceFromNewest <= 10)
            list.positionViewAtEnd()
            wait(50)
            const oldest = list.itemAtIndex(list.count - 1)
            verify(oldest.separator.startsWith("Today"))
            compare(findNamed(screen, "updatePill").visible, true)
        }

        function test_followsANewMessage() {
            const screen = openWithList(fixture.sessionId)
            const before = screen.chatList.count
            // Once the rows' real heights replace the list's estimate, the newest row is still in view.
            const list = screen.chatList
            tryCompare(list, "settling", false)
            const newest = list.itemAtIndex(0)
            verify(newest.y + newest.height <= list.contentY + list.height + 1,
                   "newest row at " + newest.y + "+" + newest.height + ", view ends at " + (list.contentY + list.height))
            fixture.agentSays(fixture.sessionId, ["A new line from the agent."])
            tryVerify(() => screen.chatList.count === before + 1, 10000)
            tryVerify(() => screen.chatList.distanceFromNewest <= 10, 3000)
            tryVerify(() => screen.chatList.itemAtIndex(0) && screen.chatList.itemAtIndex(0).message.text === "A new line from the agent.", 2000)
        }

        function test_sendsFromTheComposerAndTheReplyArrives() {
            const screen = openWithList(fixture.sessionId)
            fixture.scriptReply(fixture.sessionId, ["Added a test for tabs."])
            const field = findNamed(screen, "composerField")
            tryVerify(() => field.textArea.activeFocus, 3000)
            typeText("Add a tab test")
            compare(screen.model.text, "Add a tab test")
            keyClick(Qt.Key_Return)
            compare(field.value, "")
            compare(screen.model.text, "")
            // The echo shows at once; the companion gets the text; the agent's reply follows.
            // (the scripted reply may already stand below it)
            tryVerify(() => [0, 1].some((i) => screen.chatList.itemAtIndex(i) && screen.chatList.itemAtIndex(i).message.text === "Add a tab test"), 2000)
            tryVerify(() => fixture.received(fixture.sessionId).indexOf("Add a tab test") >= 0, 10000)
            tryVerify(() => screen.chatList.itemAtIndex(0) && screen.chatList.itemAtIndex(0).message.text === "Added a test for tabs.", 10000)
            compare(fixture.storedDraft(fixture.sessionId), "")
        }

        function test_escapeStopsTheAgent() {
            const screen = openWithList(fixture.sessionId)
            const field = findNamed(screen, "composerField")
            tryVerify(() => field.textArea.activeFocus, 3000)
            // The composer stops the agent while it works.
            fixture.setThinking(fixture.sessionId, true)
            tryCompare(screen.composer, "showAbortButton", true, 5000)
            const before = fixture.aborts(fixture.sessionId)
            const finished = signalSpy.createObject(screen, { target: screen.composer.model, signalName: "abortFinished" })
            keyClick(Qt.Key_Escape)
            finished.wait(10000)
            compare(finished.signalArguments[0][0], true)
            compare(fixture.aborts(fixture.sessionId), before + 1)
            fixture.setThinking(fixture.sessionId, false)
        }

        // A request waits for the user while the agent works: Escape beside it never ends the agent's turn,
        // and the abort button is there all along.
        function test_escapeBesidePendingRequestKeepsTheAgent() {
            const screen = open(fixture.replySessionId)
            tryCompare(screen.model, "state", "body", 10000)
            tryVerify(() => screen.composer !== null && findNamed(screen, "composerField") !== null, 5000)
            const field = findNamed(screen, "composerField")
            tryVerify(() => field.textArea.activeFocus, 3000)
            const abortButton = findNamed(screen.composer, "abortButton")
            verify(abortButton.visible, "the abort button shows while the agent is idle")
            fixture.setThinking(fixture.replySessionId, true)
            fixture.setAgentState(fixture.replySessionId, { requests: { "req-esc": { tool: "Bash", arguments: { command: "rm -rf build" }, createdAt: Date.now() } } })
            tryCompare(screen.model, "statusState", "permission_required", 10000)
            verify(screen.model.thinking)
            const before = fixture.aborts(fixture.replySessionId)
            keyClick(Qt.Key_Escape)
            compare(screen.composer.input.aborting, false)
            verify(abortButton.visible)
            fixture.setAgentState(fixture.replySessionId, {})
            tryCompare(screen.model, "statusState", "thinking", 10000)
            fixture.setThinking(fixture.replySessionId, false)
            compare(fixture.aborts(fixture.replySessionId), before)
        }

        // Files dropped on the window go to the session screen only while it is the screen shown: under another
        // screen of the stack (info, files, /new) the drop is not taken.
        function test_dropOnlyWhileTheScreenIsShown() {
            const stack = createTemporaryObject(stackComponent, root)
            const screen = stack.push(stackedScreenComponent, { routeParams: { id: fixture.replySessionId }, client: fixture }, QQC.StackView.Immediate)
            tryCompare(screen.model, "state", "body", 10000)
            tryVerify(() => screen.composer !== null, 5000)
            stack.push(coverComponent, {}, QQC.StackView.Immediate)
            tryCompare(screen, "visible", false)
            verify(!fixture.dropFile(stack, "hidden.txt", 10), "a hidden screen takes no drop")
            compare(screen.composer.model.preparing, false)
            compare(screen.composer.model.files.length, 0)
            stack.pop(QQC.StackView.Immediate)
            tryCompare(screen, "visible", true)
            verify(fixture.dropFile(stack, "shown.txt", 10))
            tryCompare(screen.composer.model.files, "length", 1, 10000)
            compare(screen.composer.model.files[0].name, "shown.txt")
            screen.composer.model.removeFile(0)
        }

        // A session with no stored model mode runs on "default" (a 1,000,000-token window): 190,000 tokens used
        // leave 81 %, which shows no warning, as on the session's own screen.
        function test_contextWarningOfTheDefaultModel() {
            const screen = open(fixture.replySessionId)
            tryCompare(screen.model, "state", "body", 10000)
            tryVerify(() => screen.composer !== null, 5000)
            compare(screen.model.modelMode, "default")
            compare(screen.composer.model.modelMode, "default")
            fixture.agentReportsUsage(fixture.replySessionId, 190000)
            tryVerify(() => screen.composer.model.usage.contextSize === 190000, 10000)
            const warning = findNamed(screen.composer, "contextWarning")
            compare(warning.visible, false)
            fixture.storage.setSetting("alwaysShowContextSize", true)
            tryCompare(warning, "visible", true, 5000)
            verify(warning.text.endsWith("81% left"), warning.text)
            fixture.storage.setSetting("alwaysShowContextSize", false)
        }

        function test_shiftEnterMakesANewLine() {
            const screen = openWithList(fixture.sessionId)
            const field = findNamed(screen, "composerField")
            tryVerify(() => field.textArea.activeFocus, 3000)
            typeText("one")
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            typeText("two")
            compare(screen.model.text, "one\ntwo")
            field.setTextAndSelection("", 0, 0)
            tryCompare(screen.model, "text", "")
        }

        // The draft: saved when the screen goes, back when the session opens again; blank removes it at once.
        function test_keepsTheDraft() {
            let screen = openWithList(fixture.emptySessionId === "" ? fixture.sessionId : fixture.sessionId)
            const field = findNamed(screen, "composerField")
            tryVerify(() => field.textArea.activeFocus, 3000)
            typeText("half a thought")
            compare(fixture.storedDraft(fixture.sessionId), "h") // from blank to text: saved at once
            screen.destroy()
            wait(50)
            compare(fixture.storedDraft(fixture.sessionId), "half a thought")
            screen = openWithList(fixture.sessionId)
            const again = findNamed(screen, "composerField")
            tryCompare(again, "value", "half a thought")
            again.setTextAndSelection("", 0, 0)
            compare(fixture.storedDraft(fixture.sessionId), "")
        }

        // The palette or a dialog that opened over the screen (or opened this session) closes: the keyboard
        // comes back to the composer instead of staying nowhere.
        function test_keyboardBackToTheComposerWhenTheModalLayerCloses() {
            createTemporaryObject(modalHostComponent, root)
            const screen = openWithList(fixture.sessionId)
            const field = findNamed(screen, "composerField")
            tryVerify(() => field.textArea.activeFocus, 3000)
            Modal.alert("Something happened")
            tryVerify(() => !field.textArea.activeFocus, 3000)
            Modal.hideAll()
            tryVerify(() => field.textArea.activeFocus, 3000)
            typeText("typed")
            compare(screen.model.text, "typed")
            field.setTextAndSelection("", 0, 0)
        }

        // A draft that comes back has the caret at its end: what the user types next goes after it.
        function test_restoredDraftCaretAtTheEnd() {
            let screen = openWithList(fixture.sessionId)
            let field = findNamed(screen, "composerField")
            tryVerify(() => field.textArea.activeFocus, 3000)
            typeText("first part")
            screen.destroy()
            tryVerify(() => fixture.storedDraft(fixture.sessionId) === "first part", 2000)
            screen = openWithList(fixture.sessionId)
            field = findNamed(screen, "composerField")
            tryCompare(field, "value", "first part")
            tryVerify(() => field.textArea.activeFocus, 3000)
            compare(field.textArea.cursorPosition, "first part".length)
            typeText(" and more")
            compare(screen.model.text, "first part and more")
            field.setTextAndSelection("", 0, 0)
            compare(fixture.storedDraft(fixture.sessionId), "")
        }

        function test_emptyAndDeletedSessions() {
            const empty = open(fixture.emptySessionId)
            tryCompare(empty.model, "messagesLoaded", true, 10000)
            compare(empty.model.hasMessages, false)
            compare(empty.model.machineIcon, "laptop")
            verify(empty.model.createdText.startsWith("Created "))
            const deleted = open("no-such-session")
            compare(deleted.model.state, "deleted")
            compare(deleted.model.title, "Session has been deleted")
            compare(findNamed(deleted, "sessionDeleted").visible, true)
        }

        function test_updatePillDismissedForThisMachineAndVersion() {
            const screen = openWithList(fixture.sessionId)
            const pill = findNamed(screen, "updatePill")
            verify(pill.visible)
            mouseClick(pill)
            tryCompare(pill, "visible", false)
            compare(fixture.storage.localSettings.acknowledgedCliVersions[screen.model.metadata.machineId], "0.9.0")
        }

        function test_avatarOpensInfoAndBackGoesBack() {
            const screen = openWithList(fixture.sessionId)
            mouseClick(findNamed(screen, "sessionAvatar"))
            compare(fixture.navigator.lastRoute, "/session/" + fixture.sessionId + "/info")
            const backs = fixture.navigator.backs
            mouseClick(findNamed(screen, "sessionBack"))
            compare(fixture.navigator.backs, backs + 1)
        }

        // Dragged left the cards shift at most 72 and show their times; dragged right nothing moves.
        function test_sidewaysDragRevealsTimes() {
            const screen = openWithList(fixture.sessionId)
            const list = screen.chatList
            const y = list.height - 80
            mousePress(list, 500, y)
            for (let x = 490; x >= 300; x -= 10)
                mouseMove(list, x, y)
            compare(list.revealShift, -72)
            const clock = findNamed(list, "clockTime")
            compare(clock.opacity, 1)
            verify(clock.text !== "")
            mouseRelease(list, 300, y)
            tryCompare(list, "revealShift", 0, 1000)
            mousePress(list, 300, y)
            for (let x = 310; x <= 500; x += 10)
                mouseMove(list, x, y)
            compare(list.revealShift, 0)
            mouseRelease(list, 500, y)
        }

        // Reading older messages: a new message arrives and what the user reads stays where it is.
        function test_keepsItsPlaceWhileTheUserReadsOlderMessages() {
            const id = fixture.makeLongSession(300)
            verify(id !== "")
            const screen = openWithList(id)
            const list = screen.chatList
            tryCompare(list, "count", 301, 10000)
            for (let i = 0; i < 10; ++i)
                mouseWheel(list, 100, 100, 0, 120)
            tryVerify(() => !list.moving, 5000)
            verify(list.distanceFromNewest > 100)
            const probe = list.indexAt(20, list.contentY + list.height / 2)
            verify(probe >= 0)
            const item = list.itemAtIndex(probe)
            const before = item.mapToItem(list, 0, 0).y
            const text = item.message.text
            fixture.agentSays(id, ["Arrived while reading."])
            tryCompare(list, "count", 302, 10000)
            wait(100)
            const same = list.itemAtIndex(probe + 1)
            compare(same.message.text, text)
            compare(same.mapToItem(list, 0, 0).y, before)
        }

        // Rows scrolled away are re-used for other messages of their kind: output opened in one card is never
        // shown opened in a card that takes over its row, and a row waiting in the pool is hidden.
        function test_reusedRowsKeepNoOtherMessagesState() {
            const id = fixture.makeToolSession(30)
            verify(id !== "")
            const screen = openWithList(id)
            const list = screen.chatList
            tryCompare(list, "settling", false, 10000)
            list.positionViewAtIndex(1, ListView.Center)
            // The newest call's output, opened in full (as its "show all" does for a long one).
            let output = null
            tryVerify(() => {
                const row = list.itemAtIndex(1)
                output = row ? outputBlock(row) : null
                return output !== null
            }, 10000)
            const openedId = list.itemAtIndex(1).messageId
            output.showAll = true

            const leaks = () => {
                const rows = list.contentItem.children
                for (let i = 0; i < rows.length; ++i) {
                    const row = rows[i]
                    if (row.messageId !== undefined && row.visible && row.messageId !== openedId && anyOpened(row))
                        return row.messageId
                }
                return ""
            }
            const pooled = () => {
                let count = 0
                const rows = list.contentItem.children
                for (let i = 0; i < rows.length; ++i)
                    count += rows[i].messageId !== undefined && !rows[i].visible ? 1 : 0
                return count
            }
            // A screen at a time to the oldest message and back.
            for (let step = 0; step < 200 && !list.atYBeginning; ++step) {
                list.contentY = Math.max(list.originY, list.contentY - list.height)
                waitForRendering(list)
                compare(leaks(), "", "a re-used row shows another message's opened output")
            }
            verify(list.atYBeginning)
            verify(pooled() > 0, "no row waits in the pool")
            for (let step = 0; step < 200 && !list.atYEnd; ++step) {
                list.contentY = Math.min(list.originY + list.contentHeight - list.height, list.contentY + list.height)
                waitForRendering(list)
                compare(leaks(), "", "a re-used row shows another message's opened output")
            }
            verify(list.atYEnd)
        }

        // A card's block of its tool's output.
        function outputBlock(item) {
            if (item.showAll !== undefined && (item.code || "").startsWith("line 1 "))
                return item
            const children = item.children || []
            for (let i = 0; i < children.length; ++i) {
                const found = outputBlock(children[i])
                if (found)
                    return found
            }
            return null
        }

        function anyOpened(item) {
            if (item.showAll === true)
                return true
            const children = item.children || []
            for (let i = 0; i < children.length; ++i)
                if (anyOpened(children[i]))
                    return true
            return false
        }

        // 10,000 messages: the list opens at the newest and creates only the rows near the visible part.
        function test_tenThousandMessages() {
            const id = fixture.makeLongSession(10000)
            verify(id !== "")
            const screen = openWithList(id)
            tryCompare(screen.chatList, "count", 10001, 10000)
            verify(rowsShown(screen.chatList) < 60, "rows created: " + rowsShown(screen.chatList))
            const list = screen.chatList
            verify(screen.chatList.distanceFromNewest <= 10)
            compare(screen.chatList.itemAtIndex(0).message.text, "The newest message.")
            tryCompare(list, "settling", false)
            verify(list.distanceFromNewest <= 10)
            screen.chatList.positionViewAtEnd()
            wait(50)
            verify(rowsShown(screen.chatList) < 60)
        }
    }
}
