import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Rooms
import "../../../ui/qml/testing/screen_checks.js" as Checks

// The Rooms screens by keyboard and mouse against the stand-in: its relay's scripted agent answers.
Item {
    id: root
    width: 1100
    height: 800

    Component { id: roomsScreen; RoomsScreen { anchors.fill: parent } }
    Component { id: searchScreen; SearchScreen { anchors.fill: parent } }
    Component { id: profileScreen; ProfileScreen { anchors.fill: parent } }
    Component { id: teamsScreen; TeamsScreen { anchors.fill: parent } }

    function findAll(item, name, found) {
        if (item.objectName === name)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            findAll(item.children[i], name, found)
        if (item.contentItem && item.contentItem !== item)
            findAll(item.contentItem, name, found)
        return found
    }
    function find(item, name) { return findAll(item, name, [])[0] }
    // The controls Tab can reach at or below `item`.
    function tabStops(item) {
        const stops = []
        const walk = (node) => {
            if (!node.visible)
                return
            if (node.activeFocusOnTab && node.enabled)
                stops.push(node)
            for (let i = 0; i < node.children.length; ++i)
                walk(node.children[i])
        }
        walk(item)
        return stops
    }
    // A field shows its focus by its (or its box's) thicker accent border; every other control by its focus ring.
    function showsFocus(control) {
        if (control.cursorPosition !== undefined) {
            if (control.background)
                return control.background.border.width === 2
            // A field without a background of its own: the box around it.
            for (let box = control.parent; box; box = box.parent)
                if (box.border !== undefined)
                    return box.border.width === 2
            return false
        }
        return findAll(control, "focusRing", []).some((ring) => ring.visible)
    }
    function shows(item, text) { return Checks.textsContaining(item, text).some(t => t.visible) }

    TestCase {
        name: "RoomsScreens"
        when: windowShown

        function type(text) {
            for (const c of text)
                keyClick(c)
        }

        function init() {
            verify(fixture.available, "the stand-in is not running")
            fixture.navigator.reset()
        }

        function test_mentionByArrowsAndEnterThenTheAgentAnswers() {
            const ids = fixture.seed()
            fixture.script(["Looks good to me — the build is green."])
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            tryCompare(screen.conversation.model, "found", true)
            const field = find(screen, "composerField")
            mouseClick(field)
            tryVerify(() => field.activeFocus)
            keyClick("@")
            const box = find(screen, "suggestions")
            tryVerify(() => box.visible)
            compare(screen.conversation.model.mentionSuggestions("").map(s => s.name), ["Coder", "Pi"])
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(field.text, "@Pi ")
            verify(!box.visible)
            type("is the build green?")
            keyClick(Qt.Key_Return)
            compare(field.text, "")
            tryVerify(() => fixture.relayMessages().some(m => m.indexOf("is the build green?") >= 0), 15000)
            tryCompare(screen.conversation.model.messages, "count", 2, 15000)
            tryVerify(() => shows(screen, "Looks good to me"), 5000)
            // Only Pi was asked.
            compare(fixture.relayMessages().length, 1)
        }

        function test_sendingWhileNothingCanGoOutKeepsTheText() {
            const ids = fixture.seed()
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            // No agent left in the channel: nothing is sent, and the text stays in the field.
            const editors = Qt.createQmlObject('import Tandry.Rooms; RoomsEditorModel {}', screen)
            editors.rooms = fixture.rooms
            editors.deleteAgent(ids.coderId)
            editors.deleteAgent(ids.piId)
            tryCompare(screen.conversation.model, "subtitle", "0 agents · ")
            const field = find(screen, "composerField")
            mouseClick(field)
            type("anyone?")
            keyClick(Qt.Key_Return)
            compare(field.text, "anyone?")
            compare(fixture.messageCount(ids.threadId), 0)
        }

        function test_aDraftStaysWithItsThread() {
            const ids = fixture.seed()
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            const field = find(screen, "composerField")
            mouseClick(field)
            type("for the channel")
            screen.routeParams = { agentId: ids.coderId }
            tryCompare(screen.conversation.model, "isChannel", false)
            compare(field.text, "")
            mouseClick(field)
            type("for coder")
            screen.routeParams = { channelId: ids.channelId }
            tryCompare(screen.conversation.model, "isChannel", true)
            compare(field.text, "for the channel")
            screen.routeParams = { agentId: ids.coderId }
            tryCompare(field, "text", "for coder")
        }

        function test_linkPreviewsShowWhatTheServerKnows() {
            const ids = fixture.seed()
            fixture.addReply(ids.threadId, "Notes at https://www.example.com/preview/notes). And https://example.com/plain too.")
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            const list = find(screen, "messageList")
            tryVerify(() => list.itemAtIndex(0) !== null)
            const cards = findAll(list.itemAtIndex(0), "linkPreview", [])
            compare(cards.length, 2)
            tryVerify(() => cards[0].preview.answered, 10000)
            tryVerify(() => cards[0].visible, 10000)
            compare(cards[0].preview.title, "A page on example.com")
            compare(cards[0].preview.site, "example.com")
            // The page with no preview shows nothing.
            tryVerify(() => cards[1].preview.answered, 10000)
            verify(!cards[1].visible)
        }

        function test_reactPinAndDeleteByMouse() {
            const ids = fixture.seed()
            fixture.addReply(ids.threadId, "Deploy finished.")
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            const list = find(screen, "messageList")
            tryVerify(() => list.itemAtIndex(0) !== null)
            const row = list.itemAtIndex(0)
            mouseMove(row, row.width / 2, row.height / 2)
            const bar = find(row, "actionBar")
            tryVerify(() => bar.shown)
            const messages = screen.conversation.model.messages
            // The first quick reaction, then the same again: on and off.
            mouseClick(bar, 18, bar.height / 2)
            tryCompare(row, "reactions", ["👍"])
            mouseClick(bar, 18, bar.height / 2)
            tryVerify(() => !row.reactions || row.reactions.length === 0)
            // More actions: Pin shows the pinned bar, whose row unpins it.
            mouseClick(find(row, "moreButton"))
            tryVerify(() => row.menu.opened)
            const pin = find(row.menu.contentItem, "pinItem")
            tryVerify(() => pin.visible && pin.height > 0)
            mouseClick(pin)
            tryCompare(screen.conversation.model.pinned, "length", 1)
            compare(screen.conversation.model.pinned[0].text, "Coder: Deploy finished.")
            verify(row.pinned)
            mouseMove(row, row.width / 2, row.height / 2)
            mouseClick(find(row, "moreButton"))
            tryVerify(() => row.menu.opened)
            const remove = find(row.menu.contentItem, "deleteItem")
            tryVerify(() => remove.visible && remove.height > 0)
            mouseClick(remove)
            tryCompare(messages, "count", 0)
            compare(fixture.messageCount(ids.threadId), 0)
        }

        function rowWith(list, text) {
            for (let i = 0; i < list.count; ++i) {
                const row = list.itemAtIndex(i)
                if (row && row.content === text)
                    return row
            }
            return null
        }
        function focusedName() {
            const item = root.Window.activeFocusItem
            return item && item.name !== undefined ? item.name : ""
        }

        function test_pinReactAndDeleteByKeyboardStayAfterSyncOnASecondDevice() {
            const ids = fixture.seed()
            fixture.fillThread(ids.threadId, 2)
            const keepText = "Reply 1 — the tests pass and the deploy is green."
            const goneText = "Reply 0 — the tests pass and the deploy is green."
            const second = fixture.secondDevice()
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            const list = find(screen, "messageList")
            tryVerify(() => rowWith(list, keepText) !== null && rowWith(list, goneText) !== null)
            const keep = rowWith(list, keepText)

            // From the composer back into the message's action bar by Shift+Tab; the bar shows with the focus,
            // and nothing was typed on the way.
            const field = find(screen, "composerField")
            mouseClick(field)
            const more = find(keep, "moreButton")
            for (let i = 0; i < 200 && !more.activeFocus; ++i)
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(more.activeFocus, "the keyboard reaches the message's actions")
            verify(find(keep, "actionBar").shown)
            compare(field.text, "")
            // More actions by Enter, Pin by the arrows and Enter.
            keyClick(Qt.Key_Return)
            tryVerify(() => keep.menu.opened)
            for (let i = 0; i < 20 && (keep.menu.itemAt(keep.menu.currentIndex) || {}).objectName !== "pinItem"; ++i)
                keyClick(Qt.Key_Down)
            compare(keep.menu.itemAt(keep.menu.currentIndex).objectName, "pinItem")
            keyClick(Qt.Key_Return)
            tryVerify(() => keep.pinned)
            tryVerify(() => !keep.menu.opened)
            // The first quick reaction by Space.
            const like = "React " + RoomQuick.reactions[0]
            for (let i = 0; i < 10 && focusedName() !== like; ++i)
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(focusedName(), like)
            keyClick(Qt.Key_Space)
            tryCompare(keep, "reactions", [RoomQuick.reactions[0]])

            // The other message is deleted by mouse.
            const gone = rowWith(list, goneText)
            mouseMove(gone, gone.width / 2, gone.height / 2)
            mouseClick(find(gone, "moreButton"))
            tryVerify(() => gone.menu.opened)
            const remove = find(gone.menu.contentItem, "deleteItem")
            tryVerify(() => remove.visible && remove.height > 0)
            mouseClick(remove)
            tryVerify(() => rowWith(list, goneText) === null)

            // The second device gets all three; then both sync again and all three stay.
            const expected = [keepText + "|pinned|" + RoomQuick.reactions[0]]
            tryVerify(() => JSON.stringify(fixture.threadState(second.rooms, ids.threadId)) === JSON.stringify(expected), 30000)
            const synced = fixture.synced
            fixture.syncNow(fixture.rooms)
            fixture.syncNow(second.rooms)
            tryVerify(() => fixture.synced >= synced + 2, 15000)
            compare(fixture.threadState(fixture.rooms, ids.threadId), expected)
            compare(fixture.threadState(second.rooms, ids.threadId), expected)
            verify(rowWith(list, goneText) === null)
            verify(keep.pinned)
            compare(keep.reactions, [RoomQuick.reactions[0]])
            compare(screen.conversation.model.pinned.length, 1)

            // The second device's screen shows the same.
            const other = createTemporaryObject(roomsScreen, root, { client: second, routeParams: { channelId: ids.channelId } })
            const otherList = find(other, "messageList")
            tryVerify(() => rowWith(otherList, keepText) !== null)
            verify(rowWith(otherList, goneText) === null)
            verify(rowWith(otherList, keepText).pinned)
            compare(rowWith(otherList, keepText).reactions, [RoomQuick.reactions[0]])
            compare(other.conversation.model.pinned.length, 1)
        }

        function test_aWatcherMadeOnOneDeviceRunsOnceAcrossTwo() {
            const ids = fixture.seed()
            const second = fixture.secondDevice()
            fixture.script(["The deploy is green."])
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            tryCompare(screen.conversation.model, "found", true)
            const field = find(screen, "composerField")
            mouseClick(field)
            type("/remind 1m @Coder check the deploy")
            keyClick(Qt.Key_Return)
            tryVerify(() => shows(screen, "@Coder will: @Coder check the deploy"))
            compare(fixture.watcherState(fixture.rooms), ["Reminder: @Coder check the deploy|enabled|"])
            // The other device has it after its next sync. Its minute passes (made due on the first device
            // and synced), and both devices' ticks come: one of them runs it.
            tryVerify(() => fixture.watcherState(second.rooms).length === 1, 30000)
            fixture.makeWatchersDue(fixture.rooms)
            tryVerify(() => fixture.watcherState(second.rooms)[0].endsWith("|due"), 30000)
            fixture.tickWatchers(second.rooms)
            fixture.tickWatchers(fixture.rooms)
            tryVerify(() => fixture.relayMessages().length === 1, 15000)
            verify(fixture.relayMessages()[0].indexOf("check the deploy") >= 0)
            // Both devices show the one reply, the reminder is spent on both, and later ticks run nothing.
            const replies = (rooms) => fixture.threadState(rooms, ids.threadId).filter(s => s.startsWith("The deploy is green.|")).length
            tryVerify(() => replies(fixture.rooms) === 1 && replies(second.rooms) === 1, 30000)
            tryVerify(() => !fixture.watcherState(fixture.rooms)[0].endsWith("|due")
                            && !fixture.watcherState(second.rooms)[0].endsWith("|due"), 30000)
            fixture.tickWatchers(second.rooms)
            fixture.tickWatchers(fixture.rooms)
            const synced = fixture.synced
            fixture.syncNow(fixture.rooms)
            fixture.syncNow(second.rooms)
            tryVerify(() => fixture.synced >= synced + 2, 15000)
            compare(fixture.relayMessages().length, 1)
            compare(replies(fixture.rooms), 1)
            compare(replies(second.rooms), 1)
        }

        function test_searchAndOpenAResult() {
            const ids = fixture.seed()
            fixture.fillThread(ids.devThreadId, 30)
            const screen = createTemporaryObject(searchScreen, root, { client: fixture })
            const field = find(screen, "searchField")
            tryVerify(() => field.activeFocus)
            type("d")
            compare(find(screen, "searchStatus").text, "Type at least two characters to search across every channel and agent.")
            type("eploy GREEN")
            tryVerify(() => screen.model.results.length > 0)
            compare(find(screen, "searchStatus").text, "24 results")
            const first = find(screen, "result:0")
            tryVerify(() => first && first.visible)
            mouseClick(first)
            compare(fixture.navigator.lastRoute, "/rooms?channelId=" + ids.devId)
            compare(fixture.navigator.backs, 1)
        }

        // Tab walks every control of `scope`, each once, and each shows that it has the focus.
        function checkTabReachesAll(scope) {
            const stops = tabStops(scope)
            verify(stops.length > 0)
            const reached = new Set()
            for (let i = 0; i < stops.length * 2 + 2 && reached.size < stops.length; ++i) {
                keyClick(Qt.Key_Tab)
                const focused = stops.find((stop) => stop.activeFocus)
                verify(focused !== undefined, "Tab left the screen")
                reached.add(focused)
                verify(showsFocus(focused), "focus shown on " + (focused.objectName || focused.Accessible.name))
            }
            const missed = stops.filter((stop) => !reached.has(stop)).map((stop) => stop.Accessible.name || stop.objectName)
            compare(missed, [], "Tab reaches every control")
        }
        // Tab until `control` (or a control inside it) has the focus.
        function tabTo(control) {
            const has = () => control.activeFocus || tabStops(control).some((stop) => stop.activeFocus)
            for (let i = 0; i < 40 && !has(); ++i)
                keyClick(Qt.Key_Tab)
            verify(has(), "Tab reaches " + control.objectName)
        }

        function test_teamMadeChangedAndDeletedByMouse() {
            const ids = fixture.seed()
            Modal.mounted = true
            const screen = createTemporaryObject(teamsScreen, root, { client: fixture })
            verify(shows(screen, "No teams yet."))
            mouseClick(find(screen, "teamAdd"))
            const editor = screen.teamEditor
            verify(editor.visible)
            const name = find(editor, "teamName")
            tryVerify(() => name.activeFocus)
            type("two words")
            mouseClick(find(find(editor, "teamMember:Coder"), "memberSwitch"))
            const save = find(editor, "headerAction")
            mouseClick(save)
            // Refused with the reason; nothing typed is lost.
            compare(find(editor, "teamProblem").text, "A team name is one word, without blanks.")
            verify(editor.visible)
            compare(name.text, "two words")
            mouseClick(name)
            name.selectAll()
            type("ops")
            mouseClick(save)
            verify(!editor.visible)
            compare(screen.model.teams.length, 1)
            compare(screen.model.teams[0].members, "Coder")
            const row = find(screen, "team:ops")
            verify(row && row.visible)
            // Edit: renamed, Pi added.
            mouseClick(find(row, "edit"))
            verify(editor.visible)
            compare(name.text, "ops")
            tryVerify(() => name.activeFocus)
            name.selectAll()
            type("builders")
            mouseClick(find(find(editor, "teamMember:Pi"), "memberSwitch"))
            mouseClick(save)
            tryCompare(screen.model.teams[0], "name", "builders")
            compare(screen.model.teams[0].members, "Coder, Pi")
            compare(screen.model.teams.length, 1)
            // Delete asks first.
            mouseClick(find(find(screen, "team:builders"), "delete"))
            compare(Modal.count, 1)
            Modal.pressButton(0)
            compare(screen.model.teams.length, 1)
            mouseClick(find(find(screen, "team:builders"), "delete"))
            Modal.pressButton(1)
            tryCompare(screen.model.teams, "length", 0)
            Modal.hideAll()
        }

        function test_workflowByKeyboardAndEscapeClosesOnlyTheEditor() {
            fixture.seed()
            const screen = createTemporaryObject(teamsScreen, root, { client: fixture })
            tryVerify(() => screen.activeFocus)
            const add = find(screen, "workflowAdd")
            tabTo(add)
            keyClick(Qt.Key_Return)
            const editor = screen.workflowEditor
            verify(editor.visible)
            const name = find(editor, "workflowName")
            tryVerify(() => name.activeFocus)
            type("Release")
            keyClick(Qt.Key_Tab)
            const steps = find(editor, "workflowSteps")
            verify(steps.activeFocus)
            type("bump")
            keyClick(Qt.Key_Return)
            type("tag")
            // Tab leaves the steps and stays in the editor.
            keyClick(Qt.Key_Tab)
            verify(!steps.activeFocus)
            verify(tabStops(editor).some(s => s.activeFocus))
            compare(steps.text, "bump\ntag")
            keyClick(Qt.Key_Escape)
            verify(!editor.visible)
            compare(fixture.navigator.backs, 0)
            compare(screen.model.workflows.length, 0)
            // Again, saved from the header's button by keyboard.
            tabTo(add)
            keyClick(Qt.Key_Space)
            tryVerify(() => name.activeFocus)
            type("Release")
            keyClick(Qt.Key_Tab)
            type("bump")
            keyClick(Qt.Key_Return)
            type("tag")
            tabTo(find(editor, "headerAction"))
            keyClick(Qt.Key_Return)
            verify(!editor.visible)
            compare(screen.model.workflows.length, 1)
            compare(screen.model.workflows[0].steps, ["bump", "tag"])
            compare(screen.model.workflows[0].summary, "2 steps")
            // Escape on the lists closes the screen.
            tryVerify(() => screen.activeFocus)
            keyClick(Qt.Key_Escape)
            compare(fixture.navigator.backs, 1)
        }

        function test_tabReachesEveryControlOfTheTeamsScreen() {
            const ids = fixture.seed()
            const screen = createTemporaryObject(teamsScreen, root, { client: fixture })
            screen.model.saveTeam("", "ops", [ids.coderId])
            screen.model.saveWorkflow("", "Release", "bump")
            tryVerify(() => screen.activeFocus)
            checkTabReachesAll(screen)
            screen.teamEditor.open(screen.model.teams[0])
            checkTabReachesAll(screen.teamEditor)
            keyClick(Qt.Key_Escape)
            screen.workflowEditor.open(screen.model.workflows[0])
            checkTabReachesAll(screen.workflowEditor)
        }

        function test_threadViewShowsMentionChips() {
            const ids = fixture.seed()
            fixture.showcase(ids.threadId)
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            const messages = screen.conversation.model.messages
            tryVerify(() => messages.count > 2)
            screen.conversation.openThread(messages.data(messages.index(1, 0), 257))
            const view = find(screen, "threadView")
            verify(view.visible)
            const contents = [...new Set(findAll(view, "threadContent", []))]
            compare(contents.length, 2)
            verify(!contents[0].plain)
            const chips = [...new Set(findAll(contents[0], "", []))].filter((item) => item.name === "Edit Pi")
            compare(chips.length, 1)
            mouseClick(chips[0])
            compare(fixture.navigator.lastRoute, "/rooms/edit?agentId=" + ids.piId)
            keyClick(Qt.Key_Escape)
            verify(!view.visible)
        }

        function test_memoryPaneByKeyboardAndMouse() {
            const ids = fixture.seed()
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            const room = screen.conversation.model
            tryCompare(room, "found", true)
            const button = find(screen, "memoryButton")
            mouseClick(button)
            const pane = find(screen, "memoryPane")
            verify(pane.visible)
            const fields = [...new Set(findAll(pane, "memoryField", []))]
            compare(fields.length, 2)
            tryVerify(() => fields[0].activeFocus)
            type("likes short answers")
            keyClick(Qt.Key_Tab)
            verify(fields[1].activeFocus)
            // Escape closes the pane alone, and nothing is saved.
            keyClick(Qt.Key_Escape)
            verify(!pane.visible)
            compare(fixture.navigator.backs, 0)
            compare(room.memories()[0].text, "")
            checkTabReachesAll(screen)
            // Again, and saved: only the notes changed here are written.
            mouseClick(button)
            const again = [...new Set(findAll(pane, "memoryField", []))]
            tryVerify(() => again[0].activeFocus)
            compare(again[0].text, "", "what was typed before Escape is not shown as stored")
            type("likes short answers")
            // The pane and the sidebar beside it; the conversation under the pane is out of the way.
            checkTabReachesAll(screen)
            verify(!find(screen, "composerField").activeFocus)
            mouseClick(find(pane, "headerAction"))
            verify(!pane.visible)
            compare(room.memories()[0].text, "likes short answers")
            compare(room.memories()[1].text, "")
            verify(room.hasMemory)
        }

        function test_aThinkingAgentShowsAnOrbThatStillsWhenHidden() {
            const ids = fixture.seed()
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            fixture.setBusy(ids.threadId, ids.coderId, true)
            const list = find(screen, "messageList")
            tryVerify(() => find(list, "thinkingOrb") !== undefined && find(list, "thinkingOrb").visible, 5000)
            const orb = find(list, "thinkingOrb")
            compare(orb.orbState, "listening")
            compare(orb.Accessible.name, "Coder is thinking")
            tryVerify(() => orb.animating, 5000)
            screen.visible = false
            tryVerify(() => !orb.animating, 5000)
            screen.visible = true
            tryVerify(() => orb.animating, 5000)
            fixture.setBusy(ids.threadId, ids.coderId, false)
        }

        function test_sidebarOpensTeams() {
            fixture.seed()
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture })
            const button = find(screen.sidebar, "teamsButton")
            verify(button.visible)
            mouseClick(button)
            compare(fixture.navigator.lastRoute, "/rooms/teams")
        }

        function test_profileBlanksAreYouAndPebbo() {
            fixture.seed()
            const screen = createTemporaryObject(profileScreen, root, { client: fixture })
            const name = find(screen, "nameField")
            const voice = find(screen, "voiceField")
            name.text = "   "
            voice.text = ""
            mouseClick(find(screen, "headerAction"))
            const p = screen.model.profile()
            compare(p.name, "You")
            compare(p.voiceName, "Pebbo")
        }
    }
}
