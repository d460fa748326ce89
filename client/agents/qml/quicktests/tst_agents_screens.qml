import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Agents

Item {
    id: root
    width: 800
    height: 600

    Component { id: listComponent; AgentsScreen { anchors.fill: parent; client: fixture } }
    Component { id: chatComponent; AgentChatScreen { anchors.fill: parent; client: fixture } }
    Component { id: openclawComponent; ConnectOpenClawScreen { anchors.fill: parent; client: fixture } }
    Component { id: tuiComponent; ConnectTuiScreen { anchors.fill: parent; client: fixture } }
    Component { id: geminiComponent; ConnectGeminiScreen { anchors.fill: parent; client: fixture } }
    Component { id: claudeComponent; ConnectClaudeScreen { anchors.fill: parent; client: fixture } }
    Component { id: callbackComponent; ClaudeCallbackScreen { anchors.fill: parent; client: fixture } }
    ModalHost { anchors.fill: parent; z: 10 }

    TestCase {
        name: "AgentsScreens"
        when: windowShown

        function test_listShowsActiveThreadsAndOpensThem() {
            const screen = createTemporaryObject(listComponent, root)
            tryCompare(screen.model, "count", 2)
            const rows = []
            function collect(item) {
                if (item.objectName === "threadRow") rows.push(item)
                for (let i = 0; i < item.children.length; ++i) collect(item.children[i])
            }
            tryVerify(() => { rows.length = 0; collect(screen.list.contentItem); return rows.length === 2 })
            // The newest change first, and its line with the type and count.
            compare(rows[0].title, "Deploy status")
            verify(rows[0].subtitle.indexOf("OpenClaw · 1 messages") > 0, rows[0].subtitle)
            compare(screen.model.chatRoute(fixture.threadId, ""),
                    "/agents/chat?machineId=machine-a&threadId=" + fixture.threadId + "&gatewayType=tui")
            compare(screen.model.chatRoute("", "openclaw"), "/agents/chat?gatewayType=openclaw")
        }

        // The update banner stands under the title, above the chats, while release notes are unread.
        function test_listShowsTheUpdateBanner() {
            fixture.setBehindOnNotes(true)
            const screen = createTemporaryObject(listComponent, root)
            let banner = null
            tryVerify(() => (banner = findChild(screen, "updateBanner")) !== null && banner.visible)
            const newChat = findChild(screen, "newChatRow")
            verify(banner.mapToItem(screen, 0, 0).y < newChat.mapToItem(screen, 0, 0).y)
            fixture.setBehindOnNotes(false)
            tryVerify(() => !findChild(screen, "updateBanner").visible)
        }

        function test_chatShowsThreadAsPlainBubbles() {
            const screen = createTemporaryObject(chatComponent, root,
                { routeParams: { threadId: " " + fixture.threadId + " ", machineId: "machine-a" } })
            compare(screen.model.threadId, fixture.threadId)
            compare(screen.model.gatewayType, "tui")
            compare(screen.model.messages.length, 2)
            compare(screen.model.messages[0].content, "Why does the build fail on <b>main</b>?")
            verify(!screen.model.showOpenClawBanner)
        }

        function test_newChatDefaultsAndOpenClawBanner() {
            const screen = createTemporaryObject(chatComponent, root, { routeParams: { gatewayType: "openclaw" } })
            compare(screen.model.machineId, "local")
            compare(screen.model.threadId, "")
            verify(screen.model.showOpenClawBanner)
            compare(screen.model.maxLength, 65536)
            verify(!screen.model.canSend("   "))
        }

        function test_sendCreatesThreadAndKeepsMessageOnFailure() {
            const before = fixture.activeThreadCount()
            const screen = createTemporaryObject(chatComponent, root, { routeParams: { machineId: "m-9" } })
            screen.input.forceActiveFocus()
            screen.input.text = "  first line\nsecond  "
            keyClick(Qt.Key_Return)
            compare(screen.input.text, "")
            verify(screen.model.threadId !== "")
            compare(fixture.activeThreadCount(), before + 1)
            const stored = fixture.storedMessages(screen.model.threadId)
            compare(stored.length, 1)
            compare(stored[0].content, "first line\nsecond")
            verify(stored[0].id.startsWith("u-"))
            // Nobody answers at the server address: the send fails and the message stays.
            tryCompare(screen.model, "sending", false, 10000)
            compare(fixture.storedMessages(screen.model.threadId).length, 1)
        }

        function test_shiftEnterBreaksTheLine() {
            const screen = createTemporaryObject(chatComponent, root, { routeParams: {} })
            screen.input.forceActiveFocus()
            keyClick("a")
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick("b")
            compare(screen.input.text, "a\nb")
            compare(screen.model.threadId, "")
        }

        function test_connectScreens() {
            const tui = createTemporaryObject(tuiComponent, root)
            compare(tui.form.model.variant, "tui")
            const gemini = createTemporaryObject(geminiComponent, root)
            compare(findChild(gemini, "terminalCommand").text, "tandry connect gemini")
            // The sign-in waits on its loopback address; no browser here, so it asks for the code instead.
            const claude = createTemporaryObject(claudeComponent, root)
            verify(claude.flow !== null)
            verify(claude.flow.waiting)
            verify(claude.flow.authorizationUrl.indexOf("code_challenge_method=S256") > 0)
            compare(findChild(claude, "claudeStatus").text, "Open the address below in a browser, then paste the code here.")
            claude.codeField.text = "code#not-the-state"
            claude.flow.submitPastedCode(claude.codeField.text)
            compare(claude.flow.status, "Security validation failed. Please try again")
            const denied = createTemporaryObject(callbackComponent, root, { routeParams: { error: "access_denied", code: "c" } })
            compare(findChild(denied, "callbackStatus").text, "Authorization was denied")
            const bare = createTemporaryObject(callbackComponent, root, { routeParams: { code: "c", state: "s" } })
            compare(findChild(bare, "callbackStatus").text, "Failed to load authentication page")
        }

        // An OpenClaw gateway address from the server gets this device's token only when the user says so;
        // the message waits in the input while they decide, and the answer is not asked again.
        function test_aGatewayFromTheServerIsAskedAboutTheToken_data() {
            return [ { tag: "send without the token", sendToken: false },
                     { tag: "send the token", sendToken: true } ]
        }
        function test_aGatewayFromTheServerIsAskedAboutTheToken(data) {
            Modal.mounted = true
            Modal.hideAll()
            const gateway = fixture.serveGatewayAddress()
            fixture.agents.setGatewayToken("device-token")
            const screen = createTemporaryObject(chatComponent, root, { routeParams: { gatewayType: "openclaw" } })
            tryCompare(screen.model, "gatewayUrl", gateway, 10000)
            screen.input.forceActiveFocus()
            screen.input.text = "hello"
            keyClick(Qt.Key_Return)
            tryCompare(Modal, "count", 1)
            compare(Modal.top.title, "Send the gateway token?")
            verify(Modal.top.message.indexOf(gateway) >= 0, Modal.top.message)
            compare(screen.input.text, "hello")
            compare(screen.model.threadId, "")
            Modal.pressButton(data.sendToken ? 1 : 0)
            compare(Modal.count, 0)
            compare(screen.input.text, "")
            verify(screen.model.threadId !== "")
            compare(fixture.agents.gatewayTrusted(gateway), data.sendToken)
            tryCompare(screen.model, "sending", false, 10000)
            screen.input.text = "again"
            keyClick(Qt.Key_Return)
            compare(Modal.count, 0)
            compare(screen.input.text, "")
            tryCompare(screen.model, "sending", false, 10000)
            // Nothing of this chat is left for the other tests.
            screen.model.archive()
            Modal.hideAll()
            fixture.stopServing()
        }

        function test_gatewayFormMachinesAndToken() {
            const screen = createTemporaryObject(openclawComponent, root)
            const model = screen.form.model
            compare(model.machines.length, 2)
            compare(model.machines[0].label, "Studio Mac")
            compare(model.machines[1].label, "machine-")
            model.selectMachine("machine-a")
            tryCompare(model, "loading", false, 10000)
            compare(model.storedUrl, "")
            model.setGatewayToken("  secret-token ")
            compare(model.gatewayToken, "secret-token")
        }
    }
}
