import QtQuick
import QtTest
import QtMultimedia
import Tandry.Ui
import Tandry.Cards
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
    Component { id: newAgentScreen; NewAgentScreen { anchors.fill: parent } }
    Component { id: editAgentScreen; EditAgentScreen { anchors.fill: parent } }
    Component { id: roomAvatar; RoomAvatar {} }
    // The Rooms list as the window's own sidebar shows it (given only the client), beside a thread.
    Component {
        id: sidebarBesideThread
        Row {
            anchors.fill: parent
            property alias sidebar: list
            property alias conversation: thread
            RoomsSidebar { id: list; width: 280; height: parent.height; client: fixture }
            RoomConversation { id: thread; width: parent.width - 280; height: parent.height; client: fixture }
        }
    }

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

        // Pictures from the web (an agent's images, the picture the server chose for a link's preview, a
        // member's avatar) come through the capped downloader: a real one shows; a page, or an answer far
        // larger than any picture, is refused without being taken whole.
        function test_webPicturesComeThroughTheCappedDownloader() {
            // The image items' own reports of the refusals.
            ignoreWarning(/Not an image \(text\/html\)/)
            ignoreWarning(/Larger than 32 MB/)
            ignoreWarning(/Not an image \(text\/html\)/)
            ignoreWarning(/Larger than 32 MB/)
            const ids = fixture.seed()
            const picture = imagePeer.url("/picture.png")
            const page = imagePeer.url("/page")
            fixture.addMediaReply(ids.threadId, [picture, page, imagePeer.url("/endless")], [])
            fixture.addReply(ids.threadId, "See https://example.com/preview/chart?image=" + encodeURIComponent(page))
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            const list = find(screen, "messageList")
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(1) !== null)
            // A list's content item is one of its children too: each image is found twice.
            const found = findAll(list, "messageImage", [])
            const images = found.filter((image, i) => found.indexOf(image) === i)
            compare(images.length, 3)
            for (const image of images)
                verify(String(image.source).startsWith("image://remote/"), String(image.source))
            tryCompare(images[0], "status", Image.Ready, 10000)
            tryCompare(images[1], "status", Image.Error, 10000)
            tryCompare(images[2], "status", Image.Error, 30000)

            tryVerify(() => findAll(list, "previewImage", []).some(i => i.source != ""), 10000)
            const preview = findAll(list, "previewImage", []).find(i => i.source != "")
            verify(String(preview.source).startsWith("image://remote/"), String(preview.source))
            tryCompare(preview, "status", Image.Error, 10000)
            verify(!preview.visible)

            const avatar = createTemporaryObject(roomAvatar, root, { name: "Coder", avatarUrl: imagePeer.url("/announced") })
            const avatarPicture = find(avatar, "avatarPicture")
            verify(String(avatarPicture.source).startsWith("image://remote/"), String(avatarPicture.source))
            tryCompare(avatarPicture, "status", Image.Error, 10000)
            verify(!avatarPicture.visible)
            tryVerify(() => imagePeer.allClosed(), 10000)
            verify(imagePeer.megabytesSent() < 64, imagePeer.megabytesSent() + " MB sent")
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

        // Typed in the thread view, "/clear" is a reply to the root like any other text: the conversation
        // stays, and the reply is in the thread.
        function test_aThreadReplyIsNeverACommand() {
            const ids = fixture.seed()
            fixture.showcase(ids.threadId)
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            const messages = screen.conversation.model.messages
            tryVerify(() => messages.count === 5)
            // The opened thread's composer takes the keyboard first; the thread view then has it.
            tryVerify(() => find(screen, "composerField").activeFocus)
            const rootId = messages.data(messages.index(1, 0), 257)
            screen.conversation.openThread(rootId)
            const field = find(screen, "threadField")
            tryVerify(() => field.activeFocus)
            type("/clear")
            keyClick(Qt.Key_Return)
            tryCompare(field, "text", "")
            tryVerify(() => fixture.threadLines(ids.threadId).length === 6)
            compare(fixture.threadLines(ids.threadId)[5], "user|/clear|" + rootId)
            verify(screen.conversation.model.threadOf(rootId).some(m => m.content === "/clear" && !m.root))
        }

        // A picture stored as a data URI (picked on this or another device) shows in no field: saving the
        // profile or the agent with other changes keeps it.
        function test_savingKeepsAPictureNobodyTouched() {
            const ids = fixture.seed()
            const picture = RoomAttachments.avatarDataUri(fixture.makePicture("me.png", 64, 64), 0, 0, 1)
            verify(picture.startsWith("data:image/jpeg;base64,"))
            fixture.setSelfProfile("Ada", picture)
            const profile = createTemporaryObject(profileScreen, root, { client: fixture })
            compare(find(profile, "avatarField").text, "")
            const name = find(profile, "nameField")
            name.selectAll()
            type("Ada L")
            mouseClick(find(profile, "headerAction"))
            compare(fixture.selfProfile().name, "Ada L")
            compare(fixture.selfProfile().avatarUrl, picture)

            fixture.setAgentAvatar(ids.coderId, picture)
            const editor = createTemporaryObject(editAgentScreen, root, { client: fixture, routeParams: { agentId: ids.coderId } })
            compare(find(editor, "avatarField").text, "")
            mouseClick(find(editor, "headerAction"))
            compare(fixture.agentAvatar(ids.coderId), picture)
            // Cleared on purpose, it goes.
            const again = createTemporaryObject(profileScreen, root, { client: fixture })
            const field = find(again, "avatarField")
            mouseClick(field)
            type("x")
            keyClick(Qt.Key_Backspace)
            mouseClick(find(again, "headerAction"))
            compare(fixture.selfProfile().avatarUrl, null)
        }

        // "Choose from device" opens the program's file dialog; the picked picture shows under a square to
        // move and size, and what is chosen is stored as a 256-pixel JPEG of that square.
        function test_avatarPickerMakesASquareJpeg() {
            fixture.seed()
            const screen = createTemporaryObject(profileScreen, root, { client: fixture })
            const picker = screen.avatarPicker
            mouseClick(find(screen, "chooseFromDevice"))
            tryVerify(() => picker.dialog.visible)
            picker.dialog.close()
            verify(!picker.cropping, "cancelling the dialog changes nothing")
            // Left half red, right half blue, twice as wide as high.
            picker.crop(fixture.makePicture("wide.png", 800, 400))
            tryVerify(() => picker.loaded)
            verify(picker.activeFocus)
            const square = picker.frame
            // The largest square, in the middle: half red, half blue.
            compare(square.width, square.height)
            fuzzyCompare(square.x + square.width / 2, square.parent.width / 2, 1)
            // Smaller, then moved all the way left, by the keyboard: red only.
            for (let i = 0; i < 10; ++i)
                keyClick(Qt.Key_Minus)
            fuzzyCompare(picker.side, 0.5, 0.001)
            for (let i = 0; i < 60; ++i)
                keyClick(Qt.Key_Left)
            compare(square.x, 0)
            keyClick(Qt.Key_Return)
            verify(!picker.cropping)
            verify(screen.avatar.startsWith("data:image/jpeg;base64,"))
            const made = fixture.pictureOf(screen.avatar, 128, 128)
            compare(made.width, 256)
            compare(made.height, 256)
            verify(made.red > 200 && made.blue < 60, "red only: " + JSON.stringify(made))
            compare(find(screen, "avatarField").text, "")
            mouseClick(find(screen, "headerAction"))
            compare(fixture.selfProfile().avatarUrl, screen.avatar)
            // Escape leaves the square without changing the picture.
            picker.crop(fixture.makePicture("other.png", 300, 300))
            tryVerify(() => picker.loaded)
            keyClick(Qt.Key_Escape)
            verify(!picker.cropping)
            compare(fixture.selfProfile().avatarUrl, screen.avatar)
            compare(fixture.navigator.backs, 1) // the Save, not the Escape
        }

        // Ten images a pick, each resized to JPEG; the eleventh and later are left out with a word, and a
        // later pick adds ten more. A file over 12 MB is skipped with its alert.
        function test_attachingSaysWhatWasLeftOut() {
            const ids = fixture.seed()
            Modal.mounted = true
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            tryCompare(screen.conversation.model, "found", true)
            const pick = []
            for (let i = 1; i <= 12; ++i)
                pick.push(fixture.makePicture("p" + i + ".png", 2000, 100))
            screen.conversation.attach(pick)
            const images = () => screen.conversation.composer.images
            compare(images().length, 10)
            verify(images().every(i => i.mimeType === "image/jpeg"))
            compare(screen.conversation.composer.files.length, 0, "no picture goes as a raw file")
            compare(Modal.count, 1)
            compare(Modal.top.title, "Too many images")
            compare(Modal.top.message, "Ten images can be added at a time. Left out: p11.png, p12.png")
            Modal.hideAll()
            screen.conversation.attach([fixture.makePicture("p13.png", 50, 50), fixture.makeFile("big.bin", 13 * 1024 * 1024),
                                        fixture.makeFile("notes.txt", 10)])
            compare(images().length, 11)
            compare(screen.conversation.composer.files.map(f => f.name), ["notes.txt"])
            compare(Modal.top.title, "File too large")
            compare(Modal.top.message, "Skipped (over 12 MB): big.bin")
            Modal.hideAll()
        }

        // The new agent runs on this machine or one of the account's, the device's preferred one chosen first.
        function test_newAgentOffersTheAccountsMachines() {
            fixture.seed()
            fixture.setMachines([{ id: "m-atlas", displayName: "Atlas", host: "atlas.local", platform: "linux" },
                                 { id: "m-build", host: "build-box", platform: "darwin", active: true }])
            fixture.setPreferredMachine("m-build")
            const screen = createTemporaryObject(newAgentScreen, root, { client: fixture })
            const local = find(screen, "machine:local")
            const atlas = find(screen, "machine:m-atlas")
            const build = find(screen, "machine:m-build")
            verify(local && atlas && build)
            verify(shows(screen, "This machine (local)"))
            verify(shows(screen, "Atlas"))
            verify(shows(screen, "atlas.local"))
            verify(build.chosen)
            verify(shows(screen, "Messages route to it through build-box."))
            mouseClick(atlas)
            verify(atlas.chosen && !build.chosen)
            type("Scout")
            mouseClick(find(screen, "headerAction"))
            const made = screen.model.agents.find(a => a.name === "Scout")
            verify(made)
            compare(made.machineLabel, "Atlas")
            fixture.setPreferredMachine("")
            fixture.setMachines([])
        }

        // The window's own Rooms list marks the thread on screen; deleting it there leaves for the empty screen.
        function test_theOpenRowIsMarkedAndDeletingItLeaves() {
            const ids = fixture.seed()
            Modal.mounted = true
            const view = createTemporaryObject(sidebarBesideThread, root)
            const general = () => find(view.sidebar, "row:general")
            tryVerify(() => general() !== undefined)
            verify(!general().modelData.active)
            view.conversation.channelId = ids.channelId
            tryVerify(() => general().modelData.active)
            verify(!find(view.sidebar, "row:dev").modelData.active)
            verify(find(general(), "activeMark").visible)
            view.conversation.channelId = ids.devId
            tryVerify(() => find(view.sidebar, "row:dev").modelData.active && !general().modelData.active)
            // Deleting a row that is not open stays here.
            mouseClick(general(), 20, 20, Qt.RightButton)
            let menu = general().menu
            tryVerify(() => menu.opened)
            mouseClick(find(menu.contentItem, "deleteItem"))
            compare(Modal.top.title, "Delete #general?")
            Modal.pressButton(1)
            tryVerify(() => find(view.sidebar, "row:general") === undefined)
            compare(fixture.navigator.lastRoute, "")
            // The open one leaves.
            const dev = find(view.sidebar, "row:dev")
            mouseClick(dev, 20, 20, Qt.RightButton)
            tryVerify(() => dev.menu.opened)
            mouseClick(find(dev.menu.contentItem, "deleteItem"))
            Modal.pressButton(1)
            compare(fixture.navigator.lastRoute, "/rooms")
            Modal.hideAll()
        }

        // Held for 400 ms a sidebar row opens its actions, titled with its name, and letting go does not open
        // it; a short press opens it.
        function test_longPressOnASidebarRow() {
            fixture.seed()
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture })
            const row = find(screen.sidebar, "row:general")
            tryVerify(() => row !== undefined)
            mousePress(row, 40, 20)
            wait(250)
            verify(!row.menu.opened, "not before 400 ms")
            wait(250)
            tryVerify(() => row.menu.opened)
            compare(find(row.menu.contentItem, "menuTitle").text, "#general")
            mouseRelease(row, 40, 20)
            wait(50)
            compare(fixture.navigator.lastRoute, "")
            row.menu.close()
            tryVerify(() => !row.held && !row.menu.visible)
            mouseClick(row, 120, 30)
            verify(fixture.navigator.lastRoute.startsWith("/rooms?channelId="))
        }

        // A row's actions by keyboard: the menu key, or Shift+F10 where a keyboard has none, opens them beside
        // the row; the arrows and Enter run one, and Escape closes the menu alone.
        function test_sidebarRowActionsByKeyboard_data() {
            return [{ tag: "menu key", key: Qt.Key_Menu, modifiers: Qt.NoModifier },
                    { tag: "shift+F10", key: Qt.Key_F10, modifiers: Qt.ShiftModifier }]
        }
        function test_sidebarRowActionsByKeyboard(data) {
            fixture.seed()
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture })
            const row = find(screen.sidebar, "row:general")
            tryVerify(() => row !== undefined)
            const press = find(row, "rowPress")
            press.forceActiveFocus()
            keyClick(data.key, data.modifiers)
            tryVerify(() => row.menu.opened)
            // Beside the row, wherever the pointer happens to be.
            const top = row.menu.contentItem.mapToItem(row, 0, 0)
            verify(Math.abs(top.y - row.height) < 24, "the menu's top " + top.y + " by the row's foot")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !row.menu.visible)
            compare(fixture.navigator.lastRoute, "")
            verify(find(screen.sidebar, "row:general") === row)
            // Again, and "Pin to top" by the arrows and Enter.
            press.forceActiveFocus()
            keyClick(data.key, data.modifiers)
            tryVerify(() => row.menu.opened)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => screen.sidebar.model.channels.some(r => r.name === "general" && r.pinned))
            screen.sidebar.model.togglePinned("channel", screen.sidebar.model.channels.find(r => r.name === "general").id)
        }

        // Held for 300 ms by touch (no mouse to hover) a message shows its action bar; the bar's last button
        // shows all seven reactions.
        function test_longPressOnAMessageAndAllSevenReactions() {
            const ids = fixture.seed()
            fixture.fillThread(ids.threadId, 2)
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            const list = find(screen, "messageList")
            tryVerify(() => list.itemAtIndex(1) !== null)
            const first = list.itemAtIndex(0)
            verify(!first.actionBar.shown)
            const touch = touchEvent(first)
            touch.press(0, first, first.width / 2, first.height / 2).commit()
            wait(150)
            verify(!first.held, "not before 300 ms")
            tryVerify(() => first.held, 1000)
            verify(first.actionBar.shown)
            touch.release(0, first, first.width / 2, first.height / 2).commit()
            verify(first.held && first.actionBar.shown, "it stays after the finger lifts")
            // All seven.
            const reactions = () => findAll(first.actionBar, "", []).filter(i => (i.name || "").startsWith("React ") && i.visible).map(i => i.name.slice(6))
            compare(reactions(), RoomQuick.reactions.slice(0, 4))
            const all = find(first.actionBar, "allReactions")
            verify(all.visible)
            mouseClick(all)
            compare(reactions(), RoomQuick.reactions)
            verify(!all.visible)
            mouseClick(findAll(first.actionBar, "", []).find(i => i.name === "React " + RoomQuick.reactions[6]))
            tryCompare(first, "reactions", [RoomQuick.reactions[6]])
            // A tap on another message puts the bar away.
            const second = list.itemAtIndex(1)
            // The bar's reaction made the first row taller: the second moves down first.
            tryVerify(() => second.y >= first.y + first.height)
            const tap = touchEvent(second)
            tap.press(0, second, 10, second.height / 2).commit()
            tap.release(0, second, 10, second.height / 2).commit()
            tryVerify(() => !first.held)
        }

        // A pinned row is lifted by holding its handle for 120 ms and follows the pointer, grown and drawn
        // above the others, which make way; let go, the new order is stored.
        function test_pinnedRowsReorderByDragging() {
            const ids = fixture.seed()
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture })
            const rows = screen.sidebar.model
            const editors = Qt.createQmlObject('import Tandry.Rooms; RoomsEditorModel {}', screen)
            editors.rooms = fixture.rooms
            const third = editors.createChannel("release", [ids.coderId])
            rows.togglePinned("channel", ids.channelId)
            rows.togglePinned("channel", ids.devId)
            rows.togglePinned("channel", third)
            const pinned = () => rows.channels.filter(r => r.pinned).map(r => r.name)
            tryCompare(rows.channels.filter(r => r.pinned), "length", 3)
            compare(pinned(), ["general", "dev", "release"])
            const list = find(screen.sidebar, "pinnedChannels")
            const slot = (name) => find(list, "pinned:" + name)
            tryVerify(() => slot("general").y === 0 && slot("dev").y === 52 && slot("release").y === 104, 2000)
            // Where the first row's handle is, in the list's own terms (the handle moves with its row).
            const at = find(slot("general"), "handle").mapToItem(list, 11, 26)
            // A press shorter than 120 ms that moves lifts nothing.
            mousePress(list, at.x, at.y)
            mouseMove(list, at.x, at.y + 40)
            mouseRelease(list, at.x, at.y + 40)
            verify(!list.dragging)
            compare(pinned(), ["general", "dev", "release"])
            // Held, then dragged down past two rows.
            mousePress(list, at.x, at.y)
            tryVerify(() => list.dragging, 1000)
            compare(list.draggedId, ids.channelId)
            const lifted = slot("general")
            tryCompare(lifted, "scale", 1.03)
            compare(lifted.opacity, 0.96)
            verify(lifted.z > slot("dev").z)
            for (let dy = 10; dy <= 110; dy += 10)
                mouseMove(list, at.x, at.y + dy)
            fuzzyCompare(lifted.y, 110, 2)
            compare(list.order, [ids.devId, third, ids.channelId])
            // The others spring into their new places.
            tryVerify(() => Math.abs(slot("dev").y) < 0.5 && Math.abs(slot("release").y - 52) < 0.5, 2000)
            mouseRelease(list, at.x, at.y + 110)
            tryCompare(list, "dragging", false)
            tryVerify(() => JSON.stringify(pinned()) === JSON.stringify(["dev", "release", "general"]))
        }

        // A message's picture opens in the program's image viewer; its video plays in place, 220 by 160, with
        // its controls.
        function test_picturesOpenInTheViewerAndVideosPlayHere() {
            const ids = fixture.seed()
            const chart = fixture.serve(fixture.makePicture("chart.png", 300, 200))
            fixture.addMediaReply(ids.threadId, [chart], [fixture.serve(fixture.videoFile())])
            const screen = createTemporaryObject(roomsScreen, root, { client: fixture, routeParams: { channelId: ids.channelId } })
            const list = find(screen, "messageList")
            tryVerify(() => list.itemAtIndex(0) !== null)
            const row = list.itemAtIndex(0)
            mouseClick(find(row, "openImage"))
            compare(ImageViewer.source, chart)
            ImageViewer.close()
            const player = find(row, "videoPlayer")
            compare(player.width, 220)
            compare(player.height, 160)
            verify(!player.started, "nothing is fetched before play")
            const play = find(player, "playButton")
            mouseClick(play)
            verify(player.started)
            tryVerify(() => player.media.duration > 0, 10000)
            tryVerify(() => player.media.position > 0, 10000)
            verify(!player.failed)
            mouseClick(play)
            tryVerify(() => !player.playing)
            const mute = find(player, "muteButton")
            mouseClick(mute)
            compare(mute.name, "Sound on")
            verify(find(player, "seekBar").enabled)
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
