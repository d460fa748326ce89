import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Session

// The session screen with the real cards, tool views and composer over a day's work on the stand-in: the
// user's request, the agent's markdown, an Edit drawn as a diff, a finished Bash call, a call still
// running; then a message sent from the composer whose reply waits for consent, answered from the keyboard.
Item {
    id: root
    width: 1000
    height: 800

    Component {
        id: screenComponent
        SessionScreen { anchors.fill: parent }
    }

    function findWhere(item, accept) {
        if (!item)
            return null
        if (accept(item))
            return item
        // Walked through `data`: a tool body declares a `children` property of its own.
        const kids = item.data || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findWhere(kids[i], accept)
            if (found)
                return found
        }
        if (item.contentItem && item.contentItem !== item)
            return findWhere(item.contentItem, accept)
        return null
    }
    function isInside(item, ancestor) {
        for (let p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }
    function findNamed(item, name) { return findWhere(item, (candidate) => candidate.objectName === name) }

    TestCase {
        name: "SessionConversation"
        when: windowShown

        property string workId: ""

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i] === " " ? Qt.Key_Space : text[i])
        }

        // The list's row holding the call of `toolName` whose input's `key` is `value`, once created.
        function toolRow(list, toolName, key, value) {
            for (let i = 0; i < list.count; ++i) {
                const row = list.itemAtIndex(i)
                const tool = row && row.message ? row.message.tool : null
                if (tool && tool.name === toolName && (key === undefined || (tool.input && tool.input[key] === value)))
                    return row
            }
            return null
        }
        function toolViewIn(row) {
            return findWhere(row, (item) => item.specialised !== undefined && item.card !== undefined)
        }

        function initTestCase() {
            verify(fixture.available, "the stand-in server is not running")
            workId = fixture.makeWorkSession()
            verify(workId !== "")
        }

        function open() {
            const screen = createTemporaryObject(screenComponent, root, { routeParams: { id: workId }, client: fixture })
            tryVerify(() => screen.chatList !== null && screen.chatList.count >= 6, 20000)
            return screen
        }

        function test_drawsTheConversationWithTheRealCards() {
            const screen = open()
            const list = screen.chatList
            // The real composer at the foot, focused, with the machine's status line.
            const field = findNamed(screen.composer, "composerField")
            verify(field, "the session screen shows the real composer")
            verify(!findNamed(screen, "fallbackComposerField"))
            tryVerify(() => field.textArea.activeFocus, 3000)
            // The agent's markdown is drawn as blocks: a header, a list and a code block.
            const markdown = findWhere(list, (item) => item.blockCount !== undefined && item.blockCount >= 4)
            verify(markdown, "the agent's markdown is drawn by the markdown view")
            // The Edit is drawn by the tool views as a diff.
            const edit = toolViewIn(toolRow(list, "Edit"))
            verify(edit)
            tryVerify(() => edit.specialised, 3000)
            tryVerify(() => findNamed(edit, "toolDiff") !== null, 3000)
            // The Bash call shows its description and command; its output waits on the tool's own screen.
            tryCompare(list, "settling", false)
            list.positionViewAtIndex(list.count - 1, ListView.Contain)
            tryVerify(() => toolRow(list, "Bash", "command", "npm test -- lexer") !== null, 3000)
            const bash = toolViewIn(toolRow(list, "Bash", "command", "npm test -- lexer"))
            compare(findNamed(bash, "toolTitle").text, "Run the lexer tests")
            verify(findWhere(bash, (item) => item.text === "npm test -- lexer" && item.visible))
            // The call still running shows its spinner.
            list.positionViewAtBeginning()
            tryVerify(() => toolRow(list, "Bash", "command", "npm test") !== null, 3000)
            const running = toolViewIn(toolRow(list, "Bash", "command", "npm test"))
            compare(running.card.mark, "spinner")
        }

        // Sent from the real composer; the reply's Bash call waits for consent; Tab reaches its buttons from the
        // composer and Return allows it; the companion then finishes the call.
        function test_permissionAnsweredFromTheKeyboard() {
            const screen = open()
            const list = screen.chatList
            fixture.scriptPermission(workId, "p1", "npm run lint")
            const field = findNamed(screen.composer, "composerField")
            tryVerify(() => field.textArea.activeFocus, 3000)
            typeText("Run the linter")
            keyClick(Qt.Key_Return)
            tryCompare(field, "value", "")
            tryVerify(() => fixture.received(workId).indexOf("Run the linter") >= 0, 10000)
            tryVerify(() => fixture.permissionStatus(workId, "npm run lint") === "pending", 10000)
            tryVerify(() => toolRow(list, "Bash", "command", "npm run lint") !== null, 5000)
            const card = toolRow(list, "Bash", "command", "npm run lint")
            tryVerify(() => findNamed(card, "permission-yes") !== null, 5000)
            // Tab leaves the composer for its buttons and goes round the window to the card's buttons.
            const yes = findNamed(card, "permission-yes")
            verify(yes)
            for (let i = 0; i < 80 && !yes.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(yes.activeFocus, "the permission's buttons take the keyboard")
            keyClick(Qt.Key_Return)
            tryVerify(() => fixture.permissionStatus(workId, "npm run lint") === "approved", 10000)
            tryVerify(() => list.itemAtIndex(0) && list.itemAtIndex(0).message.text === "Done: npm run lint", 10000)
        }
    
        // The waiting prompt sits right after the composer's field in the Tab order: one Tab reaches its first
        // answer, ringed; Shift+Tab goes back to the field; Tab past its last answer goes on to the composer's
        // buttons; Return answers and hands the keyboard back to the field.
        function test_permissionPromptNextToTheComposer() {
            const screen = open()
            const list = screen.chatList
            fixture.scriptPermission(workId, "p2", "npm run build")
            const field = findNamed(screen.composer, "composerField")
            tryVerify(() => field.textArea.activeFocus, 3000)
            typeText("Build it")
            keyClick(Qt.Key_Return)
            tryVerify(() => fixture.permissionStatus(workId, "npm run build") === "pending", 10000)
            tryVerify(() => toolRow(list, "Bash", "command", "npm run build") !== null, 5000)
            const card = toolRow(list, "Bash", "command", "npm run build")
            tryVerify(() => findNamed(card, "permission-yes") !== null, 5000)
            const yes = findNamed(card, "permission-yes")
            const no = findNamed(card, "permission-no")
            verify(field.textArea.activeFocus)

            keyClick(Qt.Key_Tab)
            verify(yes.activeFocus, "one Tab from the field reaches the prompt's first answer")
            verify(findNamed(yes, "focusRing").visible)
            keyClick(Qt.Key_Backtab)
            verify(field.textArea.activeFocus, "Shift+Tab from the first answer goes back to the field")

            keyClick(Qt.Key_Tab)
            for (let i = 0; i < 3 && !no.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(no.activeFocus, "the answers follow one another")
            keyClick(Qt.Key_Tab)
            const after = root.Window.window.activeFocusItem
            verify(after && isInside(after, screen.composer) && after !== field.textArea,
                   "Tab past the last answer goes on to the composer's buttons")

            screen.focusComposer()
            keyClick(Qt.Key_Tab)
            verify(yes.activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => fixture.permissionStatus(workId, "npm run build") === "approved", 10000)
            verify(field.textArea.activeFocus, "the keyboard is back in the composer after the answer")
        }
    }
}
