import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Cards

// The cards of a stand-in session: one row of each kind, a permission answered once by keyboard, a denial,
// and a result image opened in the viewer.
Item {
    id: root
    width: 900
    height: 4000

    Column {
        id: list
        width: parent.width
        Repeater {
            id: rows
            model: fixture.available ? fixture.messages : null
            delegate: MessageView {
                width: list.width
                message: model.message
                sessionId: fixture.sessionId
                client: fixture
            }
        }
    }

    ImageViewerHost { id: viewer }
    Component { id: codeViewComponent; CodeView {} }
    Component { id: errorComponent; ToolError { width: 600 } }
    Component { id: messageComponent; MessageView { width: 800 } }

    // Children are walked through `data`: a tool body declares a `children` property of its own.
    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.data || []
        for (let i = 0; i < kids.length; ++i) {
            const found = find(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    function rowOf(kind, predicate) {
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i)
            if (row && row.kind === kind && predicate(row.message))
                return row
        }
        return null
    }

    function texts(item, out) {
        if (!item)
            return out
        if (item.visible === false)
            return out
        if (item.text !== undefined && typeof item.text === "string" && item.text !== "")
            out.push(item.text)
        const kids = item.data || []
        for (let i = 0; i < kids.length; ++i)
            texts(kids[i], out)
        return out
    }

    TestCase {
        name: "Cards"
        when: windowShown && fixture.available

        function initTestCase() {
            tryVerify(() => rows.count >= 8, 15000)
        }
        visible: true

        function test_1_eachKind() {
            const event = rowOf("agent-event", m => m.event.type === "switch")
            verify(event)
            verify(texts(event, []).indexOf("Switched to remote mode") >= 0)
            const limit = rowOf("agent-event", m => m.event.type === "limit-reached")
            verify(texts(limit, []).join("|").indexOf("Usage limit reached until ") >= 0)
            const agent = rowOf("agent-text", m => m.text.indexOf("parser") >= 0)
            verify(agent && agent.height > 20)

            const unknown = rowOf("tool-call", m => m.tool.name === "Frobnicate")
            const unknownTexts = texts(unknown, [])
            verify(unknownTexts.indexOf("Frobnicate") >= 0)
            verify(unknownTexts.indexOf("INPUT") >= 0, unknownTexts)
            verify(unknownTexts.indexOf("OUTPUT") >= 0)
            verify(unknownTexts.join("\n").indexOf("\"depth\": 2") >= 0)

            const failed = rowOf("tool-call", m => m.tool.name === "Deploy")
            const failedTexts = texts(failed, [])
            verify(failedTexts.join("\n").indexOf("ECONNREFUSED") >= 0)
            verify(failedTexts.indexOf("INPUT") < 0)
            // The tool views' body handles this tool: it replaces the generic input and output, and the
            // error box follows it. Other tools keep the generic view.
            verify(failedTexts.indexOf("specialised Deploy") >= 0, failedTexts)
            verify(unknownTexts.indexOf("specialised Frobnicate") < 0)

            const question = rowOf("tool-call", m => m.tool.name === "mcp__tandry__ask_user")
            const questionTexts = texts(question, [])
            verify(questionTexts.indexOf("MCP: Tandry Ask User") >= 0)
            const footer = find(question, "permissionFooter")
            verify(questionTexts.indexOf("Send answer") >= 0)
            verify(questionTexts.indexOf("Select all that apply") >= 0)
        }

        function test_2_imageOpensInViewer() {
            const shot = rowOf("tool-call", m => m.tool.name === "Screenshot")
            verify(shot)
            verify(texts(shot, []).indexOf("OUTPUT") < 0)
            const images = []
            function collect(item) {
                if (!item) return
                if (item.source !== undefined && String(item.source).startsWith("data:image/png")) images.push(item)
                for (let i = 0; i < (item.children || []).length; ++i) collect(item.children[i])
            }
            collect(shot)
            compare(images.length, 1)
            tryCompare(images[0], "status", Image.Ready)
            mouseClick(images[0])
            verify(String(ImageViewer.source).startsWith("data:image/png"))
            tryCompare(viewer, "opacity", 1)
            mouseDoubleClickSequence(viewer)
            compare(viewer.zoom, 2.5)
            // A zoomed picture pans with a drag, and stays where it was left.
            mouseDrag(viewer, viewer.width / 2, viewer.height / 2, 80, 40)
            verify(viewer.offsetX > 20 && viewer.offsetY > 10, viewer.offsetX + "," + viewer.offsetY)
            mouseDoubleClickSequence(viewer)
            tryCompare(viewer, "zoom", 1)
            tryCompare(viewer, "offsetX", 0)
            // The wheel zooms in and back out, never below the fitted size.
            mouseWheel(viewer, viewer.width / 2, viewer.height / 2, 0, 480)
            verify(viewer.zoom > 1.5)
            mouseWheel(viewer, viewer.width / 2, viewer.height / 2, 0, -2400)
            tryCompare(viewer, "zoom", 1)
            // Without zoom a drag moves nothing.
            mouseDrag(viewer, viewer.width / 2, viewer.height / 2, 80, 40)
            compare(viewer.offsetX, 0)
            ImageViewer.close()
            tryCompare(viewer, "visible", false)
        }

        function test_3_toolOpensMessageScreen() {
            const unknown = rowOf("tool-call", m => m.tool.name === "Frobnicate")
            mouseClick(unknown, unknown.width / 2, 28)
            compare(fixture.navigator.lastRoute, "/session/" + fixture.sessionId + "/message/" + unknown.message.id)
        }

        function test_4_permissionApprovedOnceByKeyboard() {
            const before = fixture.rpcCount("permission")
            fixture.requestPermission("toolu_run1", "npm test", "Run the tests")
            tryVerify(() => fixture.permissionStatus("Bash", "npm test") === "pending", 15000)
            const user = rowOf("user-text", m => m.text === "Run the tests")
            verify(user)
            // The row's map names the attachments; the bubble reads their bytes from the store.
            compare(user.message.imageCount, 1)
            verify(user.message.images === undefined)
            compare(user.userAttachments.images.length, 1)
            compare(user.userAttachments.files[0].mimeType, "application/x-sh")
            const pictures = []
            function collect(item) {
                if (!item) return
                if (item.source !== undefined && String(item.source).startsWith("data:image/png")) pictures.push(item)
                for (let i = 0; i < (item.children || []).length; ++i) collect(item.children[i])
            }
            collect(user)
            compare(pictures.length, 1)
            tryCompare(pictures[0], "status", Image.Ready)
            verify(texts(user, []).indexOf("../../notes.sh") >= 0)

            let card = null
            tryVerify(() => {
                card = rowOf("tool-call", m => m.tool.name === "Bash" && m.tool.input.command === "npm test")
                return card && find(card, "permission-yes") !== null
            }, 10000)
            const texts4 = texts(card, [])
            verify(texts4.indexOf("Yes, don't ask again for this tool") >= 0)
            const yes = find(card, "permission-yes")
            yes.forceActiveFocus()
            verify(yes.activeFocus)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter)
            tryVerify(() => fixture.agentTextCount("Done: npm test") === 1, 15000)
            tryVerify(() => fixture.permissionStatus("Bash", "npm test") === "approved", 15000)
            compare(fixture.rpcCount("permission"), before + 1) // three presses, one answer
            card = rowOf("tool-call", m => m.tool.name === "Bash" && m.tool.input.command === "npm test")
            tryVerify(() => find(card, "permission-yes") && find(card, "permission-yes").opacity === 1)
            compare(find(card, "permission-no").opacity, 0.3)
        }

        function test_5_permissionDeniedByKeyboard() {
            const before = fixture.rpcCount("permission")
            fixture.requestPermission("toolu_run2", "rm -rf build", "Clean the build")
            let card = null
            tryVerify(() => {
                card = rowOf("tool-call", m => m.tool.name === "Bash" && m.tool.input.command === "rm -rf build")
                return card && find(card, "permission-yes") !== null && card.message.tool.permission.status === "pending"
            }, 15000)
            find(card, "permission-yes").forceActiveFocus()
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            verify(find(card, "permission-no").activeFocus)
            keyClick(Qt.Key_Space)
            tryVerify(() => fixture.agentTextCount("Stopped.") === 1, 15000)
            tryVerify(() => fixture.permissionStatus("Bash", "rm -rf build") === "denied", 15000)
            compare(fixture.rpcCount("permission"), before + 1)
        }

        function test_6_failedAnswerCanBeSentAgain() {
            fixture.requestPermission("toolu_run3", "make lint", "Lint it")
            let card = null
            tryVerify(() => {
                card = rowOf("tool-call", m => m.tool.name === "Bash" && m.tool.input.command === "make lint")
                return card && find(card, "permission-yes") !== null && card.message.tool.permission.status === "pending"
            }, 15000)
            const before = fixture.rpcCount("permission")
            fixture.refuseNextPermission()
            const footer = find(card, "permissionFooter")
            find(card, "permission-dontAskAgain").forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => fixture.rpcCount("permission") === before + 1, 10000)
            tryVerify(() => !footer.prompt.locked, 10000)
            compare(fixture.permissionStatus("Bash", "make lint"), "pending")
            keyClick(Qt.Key_Return)
            tryVerify(() => fixture.permissionStatus("Bash", "make lint") === "approved", 15000)
            compare(fixture.rpcCount("permission"), before + 2)
            // The pattern of this command was allowed, and that row is the marked one.
            card = rowOf("tool-call", m => m.tool.name === "Bash" && m.tool.input.command === "make lint")
            compare(JSON.stringify(card.message.tool.permission.allowedTools), JSON.stringify(["Bash(make lint)"]))
            tryVerify(() => find(card, "permission-dontAskAgain").opacity === 1 && find(card, "permission-yes").opacity === 0.3)
        }

        function test_7_questionAnsweredByKeyboard() {
            const question = rowOf("tool-call", m => m.tool.name === "mcp__tandry__ask_user")
            const picker = find(question, "questionPicker")
            verify(picker)
            verify(!picker.answers.canSend)
            const send = find(question, "sendAnswer")
            // By keyboard: the second option, then the first, of the multiple-choice question; "No" for the other.
            find(question, "option-0-1").forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(find(question, "option-0-0").activeFocus)
            keyClick(Qt.Key_Return)
            verify(!picker.answers.canSend)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            verify(find(question, "option-1-1").activeFocus)
            keyClick(Qt.Key_Space)
            verify(picker.answers.canSend)
            // Deselecting the last option of a question disables sending again.
            picker.answers.choose(0, 0)
            picker.answers.choose(0, 1)
            verify(!picker.answers.canSend)
            picker.answers.choose(0, 1)
            picker.answers.choose(0, 0)
            verify(picker.answers.canSend)
            find(question, "option-1-1").forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(send.activeFocus)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Return)
            tryVerify(() => fixture.recordedAnswers("toolu_ask") !== null && fixture.recordedAnswers("toolu_ask") !== undefined, 15000)
            compare(JSON.stringify(fixture.recordedAnswers("toolu_ask")),
                    JSON.stringify([{ header: "Scope", selected: ["Command line", "Parser"] },
                                    { header: "Ship it today?", selected: ["No"] }]))
            tryVerify(() => texts(question, []).indexOf("Answered") >= 0, 15000)
            verify(texts(question, []).indexOf("Scope: Command line, Parser\nShip it today?: No") >= 0)
        }

        function test_8_optionSendsItsTitle() {
            const row = rowOf("agent-text", m => m.text.indexOf("<options>") >= 0)
            verify(row)
            const option = find(row, "option")
            verify(option)
            mouseClick(option)
            tryVerify(() => fixture.userTextCount("Run the linter") === 1, 10000)
        }

        // Written while the server refuses the channel: the bubble says "Not sent" and offers to send it
        // again; Tab reaches that button and Enter presses it. Once the channel is let in the message goes,
        // once, and the mark goes away.
        function test_unsentMessageSaysSoAndGoesLater() {
            const before = fixture.companionReceived()
            fixture.refuseChannel()
            try {
                tryVerify(() => fixture.channelStatus() === "error", 15000)
                CardText.sendOption(fixture.sync, fixture.sessionId, "Written offline")
                tryVerify(() => rowOf("user-text", m => m.text === "Written offline") !== null, 10000)
                const row = rowOf("user-text", m => m.text === "Written offline")
                tryVerify(() => find(row, "unsentLabel") !== null, 5000)
                const label = find(row, "unsentLabel")
                tryVerify(() => label.visible, 5000)
                compare(label.text, "Not sent")
                const button = find(row, "resendButton")
                verify(button)
                verify(button.visible)
                compare(button.Accessible.name, "Send again")
                // From whatever comes before it in the tab chain, one Tab lands on it, with its ring.
                const before2 = button.nextItemInFocusChain(false)
                verify(before2 && before2 !== button)
                before2.forceActiveFocus()
                keyClick(Qt.Key_Tab)
                tryVerify(() => button.activeFocus, 2000)
                compare(button.border.width, 2)
                fixture.admitChannel()
                keyClick(Qt.Key_Return)
                tryVerify(() => !label.visible, 20000)
                compare(fixture.channelStatus(), "connected")
                tryVerify(() => fixture.companionReceived() === before + 1, 10000)
                compare(fixture.userTextCount("Written offline"), 1)
            } finally {
                fixture.admitChannel()
            }
        }

        // Written while nothing can be kept on this device: the bubble says so, in place of "Not sent", and its
        // button keeps it once the disk takes it again; then it is an ordinary unsent message, sent once the
        // channel is let in.
        function test_aMessageThatCannotBeKeptSaysSo() {
            const before = fixture.companionReceived()
            fixture.refuseChannel()
            fixture.breakOutbox()
            try {
                tryVerify(() => fixture.channelStatus() === "error", 15000)
                CardText.sendOption(fixture.sync, fixture.sessionId, "Nowhere to keep it")
                tryVerify(() => rowOf("user-text", m => m.text === "Nowhere to keep it") !== null, 10000)
                const row = rowOf("user-text", m => m.text === "Nowhere to keep it")
                tryVerify(() => find(row, "unsentLabel") !== null && find(row, "unsentLabel").visible, 5000)
                const label = find(row, "unsentLabel")
                compare(label.text, "Not saved on this device")
                const button = find(row, "resendButton")
                verify(button.visible)
                compare(button.Accessible.name, "Send again")
                fixture.mendOutbox()
                button.forceActiveFocus()
                keyClick(Qt.Key_Return)
                tryCompare(label, "text", "Not sent", 5000)
                fixture.admitChannel()
                keyClick(Qt.Key_Return)
                tryVerify(() => !label.visible, 20000)
                tryVerify(() => fixture.companionReceived() > before, 20000)
                compare(fixture.companionReceived(), before + 1)
                compare(fixture.userTextCount("Nowhere to keep it"), 1)
            } finally {
                fixture.mendOutbox()
                fixture.admitChannel()
            }
        }

        Component { id: headerComponent; ToolHeader {} }

        function test_9_messageScreenHeader() {
            const header = createTemporaryObject(headerComponent, root,
                                                 { width: 300, tool: { name: "Bash", state: "running", input: { command: "ls" } } })
            const shown = texts(header, [])
            verify(shown.indexOf("Terminal") >= 0, shown)
            verify(shown.indexOf("ls") >= 0)
        }

        Component { id: footerComponent; PermissionFooter {} }

        function test_10_codexAnswerCarriesItsDecision() {
            fixture.requestPermission("toolu_codex", "cargo test", "Test the crate")
            tryVerify(() => fixture.permissionStatus("Bash", "cargo test") === "pending", 15000)
            // The prompt of a Codex session for that request.
            const footer = createTemporaryObject(footerComponent, root, {
                width: 600, client: fixture, sessionId: fixture.sessionId, toolName: "Bash",
                toolInput: { command: "cargo test" }, metadata: { flavor: "codex" },
                permission: { id: "toolu_codex", status: "pending" } })
            compare(footer.prompt.style, "codex")
            verify(find(footer, "permission-yes") === null)
            find(footer, "permission-approved").forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(find(footer, "permission-approvedForSession").activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => fixture.completedRequest("toolu_codex").decision === "approved_for_session", 15000)
            compare(fixture.completedRequest("toolu_codex").status, "approved")
            tryVerify(() => fixture.agentTextCount("Done: cargo test") === 1, 15000)
        }

        // A prompt drawn again for the same request (its row scrolled out and back) sends no second answer:
        // neither while the first is on its way nor once it was delivered; and an allow-all-edits still sets
        // the session's mode when its row is gone before the answer returns.
        function test_11_redrawnPromptSendsNoSecondAnswer() {
            fixture.requestPermission("toolu_edit", "notes.md", "Write the notes")
            tryVerify(() => fixture.permissionStatus("Bash", "notes.md") === "pending", 15000)
            const before = fixture.rpcCount("permission")
            const props = { width: 600, client: fixture, sessionId: fixture.sessionId, toolName: "Write",
                            toolInput: { file_path: "notes.md" }, permission: { id: "toolu_edit", status: "pending" } }
            let first = createTemporaryObject(footerComponent, root, props)
            verify(first.prompt.press("allowAllEdits"))
            first.destroy()
            wait(0)
            const second = createTemporaryObject(footerComponent, root, props)
            compare(second.prompt.busyKey, "allowAllEdits")
            verify(second.prompt.locked)
            verify(!second.prompt.press("yes"))
            tryVerify(() => fixture.rpcCount("permission") === before + 1, 10000)
            tryVerify(() => second.prompt.busyKey === "", 10000)
            tryVerify(() => fixture.permissionMode() === "acceptEdits", 10000)
            // Delivered, and this copy of the request still says pending: a third drawing sends nothing either.
            const third = createTemporaryObject(footerComponent, root, props)
            verify(third.prompt.locked)
            verify(!third.prompt.press("no"))
            wait(200)
            compare(fixture.rpcCount("permission"), before + 1)
        }

        // The same for the question picker: a picker drawn again after its answer went out keeps its spinner
        // and sends nothing more.
        function test_12_redrawnPickerSendsNoSecondAnswer() {
            fixture.requestPermission("toolu_ask2", "make docs", "Write the docs")
            tryVerify(() => fixture.permissionStatus("Bash", "make docs") === "pending", 15000)
            const before = fixture.rpcCount("permission")
            const props = { width: 600, client: fixture, sessionId: fixture.sessionId, toolName: "mcp__tandry__ask_user",
                            toolInput: { questions: [{ question: "Which?", options: [{ label: "A" }, { label: "B" }] }] },
                            permission: { id: "toolu_ask2", status: "pending" } }
            const first = createTemporaryObject(footerComponent, root, props)
            const picker = find(first, "questionPicker")
            picker.answers.choose(0, 1)
            verify(picker.answers.send())
            first.destroy()
            wait(0)
            const second = createTemporaryObject(footerComponent, root, props)
            const again = find(second, "questionPicker")
            verify(again.answers.submitting)
            again.answers.choose(0, 0)
            verify(!again.answers.canSend)
            verify(!again.answers.send())
            tryVerify(() => fixture.rpcCount("permission") === before + 1, 10000)
            tryVerify(() => JSON.stringify(fixture.recordedAnswers("toolu_ask2")) === JSON.stringify([{ header: "Which?", selected: ["B"] }]), 10000)
            verify(again.answers.submitting)
            verify(!again.answers.send())
            wait(200)
            compare(fixture.rpcCount("permission"), before + 1)
        }

        Component { id: toolComponent; ToolView {} }

        // A tool's status follows its title on the same line, lighter, as text the agent wrote (no markup).
        function test_13_statusBesideTitle() {
            const card = createTemporaryObject(toolComponent, root, { width: 500, tool: {
                name: "MultiEdit", state: "completed", createdAt: Date.now(),
                input: { file_path: "/repo/<b>x</b>.ts", edits: [{ old_string: "a", new_string: "b" }] } } })
            const title = find(card, "toolTitle")
            const status = find(card, "toolStatus")
            verify(status.visible)
            compare(status.opacity, 0.3)
            compare(status.textFormat, Text.PlainText)
            verify(status.text.indexOf("<b>x</b>") >= 0, status.text)
            compare(title.text, "/repo/<b>x</b>.ts")
            verify(status.x >= title.x + title.width)
            compare(status.font.pixelSize === title.font.pixelSize, false)
        }

        // A call waiting for the user's consent says so, in the attention colour, with no spinner and no clock;
        // once approved and running it shows both.
        function test_14_waitingForConsentIsNotRunning() {
            const tool = { name: "Edit", state: "running", createdAt: Date.now() - 5000,
                           input: { file_path: "/repo/a.ts", old_string: "a", new_string: "b" },
                           permission: { id: "p9", status: "pending" } }
            const card = createTemporaryObject(toolComponent, root, { width: 600, tool: tool })
            const waiting = find(card, "waitingMark")
            verify(waiting && waiting.visible)
            verify(texts(card, []).indexOf("permission required") >= 0, texts(card, []))
            const clocks = texts(card, []).filter(t => /^\d+\.\ds$/.test(t))
            compare(clocks.length, 0)
            const approved = Object.assign({}, tool, { permission: { id: "p9", status: "approved" } })
            card.tool = approved
            verify(find(card, "waitingMark") === null)
            tryVerify(() => texts(card, []).filter(t => /^\d+\.\ds$/.test(t)).length === 1)
        }

        Component {
            id: focusedCardComponent
            Column {
                property alias card: shownCard
                Rectangle { objectName: "before"; width: 40; height: 20; activeFocusOnTab: true }
                ToolView { id: shownCard; width: 600; sessionId: "s-shown" }
            }
        }

        // A card on screen makes the parts it comes to show: the prompt when a permission request arrives,
        // reachable by Tab and by the mouse, and the output once the call is done.
        function test_15_partsMadeWhileShown() {
            const running = { name: "Frobnicate", state: "running", createdAt: Date.now() - 3000,
                              input: { target: "all" } }
            const holder = createTemporaryObject(focusedCardComponent, root, { y: 10 })
            const card = holder.card
            verify(find(card, "permissionFooter") === null)
            const heightBefore = card.height

            card.tool = Object.assign({}, running, { permission: { id: "p15", status: "pending" } })
            tryVerify(() => find(card, "permission-yes") !== null)
            verify(find(card, "waitingMark") !== null)
            verify(card.awaitingConsent)
            const yes = find(card, "permission-yes")
            const no = find(card, "permission-no")
            verify(yes.visible && yes.height > 0)
            tryVerify(() => card.height >= heightBefore + 3 * 44)
            const bottom = no.mapToItem(card, 0, no.height).y
            verify(bottom <= card.height, bottom + " > " + card.height)

            find(holder, "before").forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(yes.activeFocus)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            verify(no.activeFocus)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(yes.activeFocus)

            // The row under the pointer is the one that answers it.
            mouseMove(no, no.width / 2, no.height / 2)
            tryVerify(() => Qt.colorEqual(no.color, Theme.colors.surfacePressed))

            card.tool = Object.assign({}, running, { state: "completed", result: "frobnicated 3 files",
                                                     permission: { id: "p15", status: "approved" } })
            tryVerify(() => texts(card, []).indexOf("frobnicated 3 files") >= 0, 3000, JSON.stringify(texts(card, [])))
            compare(texts(card, []).filter(t => /^\d+\.\ds$/.test(t)).length, 0)
            verify(find(card, "waitingMark") === null)
            verify(!card.awaitingConsent)
        }

        // While its request is pending the prompt can be answered, so the card is outlined, whatever its mark.
        function test_16_pendingRequestOutlinedWhateverTheMark() {
            const failed = { name: "Frobnicate", state: "error", createdAt: Date.now(), input: { target: "all" },
                             result: "<tool_use_error>Refused by the hook</tool_use_error>",
                             permission: { id: "p16", status: "pending" } }
            const card = createTemporaryObject(toolComponent, root, { width: 600, sessionId: "s-16", tool: failed })
            tryVerify(() => find(card, "permission-yes") !== null)
            compare(card.card.mark, "removed")
            verify(card.awaitingConsent)
            card.tool = Object.assign({}, failed, { permission: { id: "p16", status: "denied" } })
            verify(!card.awaitingConsent)
        }

        // A card's output, made only once it is shown, can still be selected with the mouse and shown whole.
        function test_17_cardOutputSelectableAndShownWhole() {
            const lines = []
            for (let i = 1; i <= 2100; ++i)
                lines.push("out " + i)
            const card = createTemporaryObject(toolComponent, root, { width: 600, tool: {
                name: "Frobnicate", state: "completed", createdAt: Date.now(), input: { target: "all" },
                result: lines.join("\n") } })
            let output = null
            function findOutput(item) {
                if (!item || output)
                    return
                if (item.selectedText !== undefined && String(item.text).startsWith("out 1\n"))
                    output = item
                const kids = item.data || []
                for (let i = 0; i < kids.length; ++i)
                    findOutput(kids[i])
            }
            findOutput(card)
            verify(output)
            const more = find(output.parent, "showAllCode")
            verify(more && more.visible)
            compare(more.text, "Show 100 more lines")
            mouseDrag(output, 2, 4, 60, 0)
            verify(output.selectedText.length > 0, "nothing selected")
            mouseClick(more)
            tryVerify(() => output.text.endsWith("out 2100"))
            verify(!more.visible)
        }

        // A huge output shows its first 2000 lines and a button for the rest; the button shows everything.
        function test_hugeOutputIsCut() {
            const lines = []
            for (let i = 1; i <= 2500; ++i)
                lines.push("line " + i)
            const block = createTemporaryObject(codeViewComponent, root, { width: 600, code: lines.join("\n") + "\n" })
            const more = find(block, "showAllCode")
            verify(more.visible)
            compare(more.text, "Show 500 more lines")
            compare(block.piece.text.split("\n").length, 2000)
            verify(block.implicitHeight < 2000 * 20)
            mouseClick(more)
            compare(block.piece.text.split("\n").length, 2500)
            verify(!more.visible)
            compare(more.height, 0)
            const small = createTemporaryObject(codeViewComponent, root, { width: 600, code: "42 passing\n" })
            compare(small.piece.text, "42 passing")
            verify(!find(small, "showAllCode").visible)
        }

        // Two options with the same label are two choices: pressing one marks it alone.
        function test_sameLabelOptionsChosenApart() {
            const footer = createTemporaryObject(footerComponent, root, {
                width: 600, client: fixture, sessionId: fixture.sessionId, toolName: "mcp__tandry__ask_user",
                toolInput: { questions: [
                    { question: "Which copy?", options: [{ label: "Keep", description: "local" }, { label: "Keep", description: "remote" }] },
                    { question: "Which files?", multiSelect: true, options: [{ label: "a.ts" }, { label: "a.ts" }] }] },
                permission: { id: "toolu_same_label", status: "pending" } })
            const picker = find(footer, "questionPicker")
            mouseClick(find(footer, "option-0-1"))
            verify(find(footer, "option-0-1").selected)
            verify(!find(footer, "option-0-0").selected)
            mouseClick(find(footer, "option-1-0"))
            verify(find(footer, "option-1-0").selected)
            verify(!find(footer, "option-1-1").selected)
            mouseClick(find(footer, "option-1-1"))
            verify(find(footer, "option-1-0").selected && find(footer, "option-1-1").selected)
            compare(picker.answers.summary, "Which copy?: Keep\nWhich files?: a.ts, a.ts")
        }

        // A huge error is cut before it is laid out: the box shows its start, clipped as before.
        function test_hugeErrorIsCutBeforeLayout() {
            const lines = []
            for (let i = 1; i <= 100000; ++i)
                lines.push("error line " + i)
            const box = createTemporaryObject(errorComponent, root, { message: lines.join("\n") })
            const text = find(box, "toolErrorText")
            verify(text.text.startsWith("error line 1\nerror line 2\n"))
            verify(text.text.length < 5000, "laid out: " + text.text.length)
            compare(box.height, 115)
            const wrapped = createTemporaryObject(errorComponent, root,
                                                  { message: "<tool_use_error>" + lines.join("\n") + "</tool_use_error>" })
            verify(find(wrapped, "toolErrorText").text.length < 5000)
        }

        // A long message makes only the blocks its window shows, in the agent's card and the user's bubble.
        // A text given as one plain paragraph (as the chat's rows give it) is drawn as the markdown view draws
        // it: the same text in the same place, the card as tall and the bubble as wide; without the view.
        function test_plainBodyDrawnAsItsMarkdown_data() {
            return [{ tag: "agent", kind: "agent-text" }, { tag: "user", kind: "user-text" }]
        }
        function test_plainBodyDrawnAsItsMarkdown(data) {
            const text = "Please fix test 3 and rerun the suite, then tell me what failed"
            const message = { kind: data.kind, id: "m", createdAt: 1, text: text }
            const rich = createTemporaryObject(messageComponent, root, { message: message })
            const plain = createTemporaryObject(messageComponent, root, { message: message, plainBody: text })
            waitForRendering(plain)
            const drawn = find(plain, "plainBody")
            verify(drawn, "the plain text is drawn by itself")
            compare(drawn.text, text)
            compare(find(rich, "plainBody"), null)
            tryCompare(plain, "height", rich.height)
            const richText = texts(rich, []).filter(t => t === text)
            compare(richText.length, 1)
            for (let wide of [900, 420]) {
                rich.width = wide
                plain.width = wide
                waitForRendering(plain)
                compare(plain.height, rich.height)
                compare(plain.implicitHeight, rich.implicitHeight)
                const at = drawn.mapToItem(plain, 0, 0)
                let richDrawn = null
                const walk = (item) => {
                    if (!item || richDrawn) return
                    if (item.text === text && item.textDocument !== undefined) { richDrawn = item; return }
                    const kids = item.data || []
                    for (let i = 0; i < kids.length; ++i)
                        walk(kids[i])
                }
                walk(rich)
                verify(richDrawn)
                const richAt = richDrawn.mapToItem(rich, 0, 0)
                compare(at.x, richAt.x)
                compare(at.y, richAt.y)
                compare(drawn.width, richDrawn.width)
                compare(drawn.height, richDrawn.height)
            }
        }

        function test_longMessageMakesOnlyTheBlocksInView_data() {
            return [{ tag: "agent", kind: "agent-text" }, { tag: "user", kind: "user-text" }]
        }
        function test_longMessageMakesOnlyTheBlocksInView(data) {
            const lines = []
            for (let i = 0; i < 4000; ++i)
                lines.push("Paragraph " + i + " of a long reply")
            const card = createTemporaryObject(messageComponent, root,
                                               { message: { kind: data.kind, id: "m", createdAt: 1, text: lines.join("\n\n") } })
            const blocks = find(card, "markdownBlocks")
            tryVerify(() => blocks.count >= 4000)
            waitForRendering(card)
            verify(blocks.contentItem.children.length < 200, "blocks made: " + blocks.contentItem.children.length)
            verify(card.height > 4000 * 24)
        }
    }
}
