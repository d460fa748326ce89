import QtQuick
import QtQuick.Controls
import QtTest
import Tandry.Ui
import Tandry.Frame
import "../../../ui/qml/testing/screen_checks.js" as Checks

Item {
    id: root
    width: 1280
    height: 800

    Component { id: frameComponent; AppFrame { anchors.fill: parent; client: testClient } }
    Component { id: readOnlyText; TextEdit { text: "Selectable notes"; readOnly: true; selectByMouse: true } }

    TestCase {
        name: "Frame"
        when: windowShown

        property var frame: null

        function init() {
            // A QML warning is a fault of the screens (an unset value bound, an empty address loaded), never
            // noise. Except one from Qt itself: a list whose rows are reset while it still builds one ahead in
            // the background says so.
            failOnWarning(/^(?!DelegateModel::cancel: index out range)/)
            testClient.reset()
            Theme.reducedMotion = false
            testClient.storage.setLocalSetting("sidebarCollapsed", false)
            root.width = 1280
            root.height = 800
            frame = createTemporaryObject(frameComponent, root)
            verify(frame)
        }

        // The last test's frame goes (its deferred deletion runs in the wait), and nothing it began building
        // is left half-made when the file's engine is torn down.
        function cleanupTestCase() {
            wait(0)
            compare(testClient.finishBuilding(root), 0)
        }

        function page(path) { return findChild(frame, "routePage:" + path) }
        function settle() { tryCompare(frame.router, "busy", false) }

        function test_deepLinkHasHomeBeneath() {
            testClient.seed(6, 3)
            testClient.navigator.openDeepLink("/settings/connect/claude")
            settle()
            compare(frame.router.depth, 2)
            tryVerify(() => findChild(frame, "comingLaterScreen") !== null)
            const back = findChild(page("/settings/connect/claude"), "headerBack")
            verify(back)
            mouseClick(back)
            settle()
            compare(testClient.navigator.currentPath, "/")
            compare(frame.router.depth, 1)
            // Keyboard: an unknown path shows not-found; its button goes home.
            testClient.navigator.push("/no/such/screen")
            settle()
            tryVerify(() => findChild(frame, "notFoundScreen") !== null)
            testClient.navigator.back()
            settle()
            compare(frame.router.depth, 1)
        }

        function test_routeLeftBeforeItsScreenIsBuilt() {
            // The screen is compiled and built asynchronously: a page popped, or replaced, before then must
            // drop the result rather than show it or fail.
            testClient.seed(2, 1)
            settle()
            for (const path of ["/settings/account", "/no/such/screen", "/changelog"]) {
                testClient.navigator.push(path)
                testClient.navigator.back()
                testClient.navigator.push(path)
                testClient.navigator.replace("/settings/voice")
                testClient.navigator.back()
            }
            settle()
            wait(300)
            compare(frame.router.depth, 1)
            compare(testClient.navigator.currentPath, "/")
            verify(findChild(frame, "comingLaterScreen") === null)
            verify(findChild(frame, "notFoundScreen") === null)
            verify(findChild(frame, "errorScreen") === null)
        }

        function test_sidebarCollapsesAndReturns() {
            testClient.seed(8, 4)
            const sidebar = findChild(frame, "sidebar")
            verify(sidebar)
            tryCompare(sidebar, "width", 360)
            const collapse = findChild(sidebar, "sidebarCollapse")
            settle()
            mouseClick(collapse)
            tryCompare(frame, "sidebarShown", false)
            let expand = null
            tryVerify(() => (expand = findChild(frame, "sidebarExpand")) !== null)
            tryVerify(() => expand.visible && expand.width > 0)
            // The button lands in its place once the row has laid the router out where the sidebar was.
            tryCompare(frame.router, "x", 0)
            settle()
            mouseClick(expand)
            tryCompare(frame, "sidebarShown", true)
            // A narrow window has no sidebar but the phone tabs.
            root.height = 599
            root.width = 900
            tryCompare(frame, "sidebarShown", false)
            tryVerify(() => findChild(frame, "phoneTabs") !== null)
        }

        // The Rooms badge follows the Rooms client's count, on the sidebar's segment and on the phone tab.
        function test_roomsBadgeFollowsTheUnreadCount() {
            testClient.seed(2, 1)
            testClient.storage.setSetting("roomsEnabled", true)
            let segment = null
            tryVerify(() => (segment = findChild(frame, "segment:rooms")) !== null)
            const badge = findChild(segment, "roomsBadge")
            verify(!badge.visible)
            for (const [count, label] of [[3, "3"], [99, "99"], [150, "99+"]]) {
                testClient.rooms.totalUnread = count
                compare(badge.label, label)
                verify(badge.visible)
            }
            testClient.rooms.totalUnread = 0
            verify(!badge.visible)
            testClient.rooms.totalUnread = 7
            root.height = 599
            root.width = 900
            let tab = null
            tryVerify(() => (tab = findChild(frame, "tab:rooms")) !== null)
            const pill = findChild(tab, "unreadBadge")
            tryVerify(() => pill.visible)
            compare(pill.label, "7")
            testClient.rooms.totalUnread = 0
            verify(!pill.visible)
        }

        // The working dot shows on the Rooms segment and the Rooms tab while any Rooms agent works.
        function test_roomsWorkingDotFollowsTheAgents() {
            testClient.seed(2, 1)
            testClient.storage.setSetting("roomsEnabled", true)
            let segment = null
            tryVerify(() => (segment = findChild(frame, "segment:rooms")) !== null)
            const dot = findChild(segment, "roomsWorkingDot")
            verify(!dot.visible)
            testClient.rooms.anyThinking = true
            verify(dot.visible)
            compare(dot.width, 9)
            compare(String(dot.color), "#a6da95")
            // The code segment never shows it.
            verify(!findChild(findChild(frame, "segment:sessions"), "roomsWorkingDot").visible)
            testClient.rooms.anyThinking = false
            verify(!dot.visible)
            testClient.rooms.anyThinking = true
            root.height = 599
            root.width = 900
            let tab = null
            tryVerify(() => (tab = findChild(frame, "tab:rooms")) !== null)
            const tabDot = findChild(tab, "workingDot")
            tryVerify(() => tabDot.visible)
            verify(!findChild(findChild(frame, "tab:sessions"), "workingDot").visible)
            testClient.rooms.anyThinking = false
            verify(!tabDot.visible)
        }

        // The voice bar's place: empty while no conversation runs; the bar, in the sidebar's form or across the
        // top of the phone tabs, while one does, pushing what is below it down.
        function test_voiceBarSlotFillsWhileAConversationRuns() {
            testClient.seed(6, 3)
            const sidebar = findChild(frame, "sidebar")
            const slot = findChild(sidebar, "voiceBarSlot")
            const list = findChild(sidebar, "sessionList")
            verify(slot && list)
            verify(!slot.visible)
            compare(slot.height, 0)
            const listTop = list.mapToItem(frame, 0, 0).y
            for (const status of ["connecting", "connected", "error"]) {
                testClient.setVoiceStatus(status)
                tryVerify(() => slot.bar !== null)
                verify(slot.visible)
                compare(slot.bar.variant, "sidebar")
                compare(slot.bar.client, testClient)
                tryCompare(slot, "height", 28)
                tryVerify(() => list.mapToItem(frame, 0, 0).y >= listTop + 28)
            }
            testClient.setVoiceStatus("disconnected")
            tryVerify(() => slot.bar === null)
            verify(!slot.visible)
            tryVerify(() => list.mapToItem(frame, 0, 0).y === listTop)

            // A narrow window: the full bar above the tabs.
            testClient.setVoiceStatus("connected")
            root.height = 599
            root.width = 900
            let tabs = null
            tryVerify(() => (tabs = findChild(frame, "phoneTabs")) !== null)
            const phoneSlot = findChild(tabs, "voiceBarSlot")
            tryVerify(() => phoneSlot.bar !== null)
            compare(phoneSlot.bar.variant, "full")
            tryCompare(phoneSlot, "height", 32)
            compare(phoneSlot.mapToItem(frame, 0, 0).y, 0)
            testClient.setVoiceStatus("disconnected")
            tryVerify(() => phoneSlot.bar === null)
            verify(!phoneSlot.visible)
            tryVerify(() => findChild(tabs, "tabNewSession").mapToItem(frame, 0, 0).y < 32)
        }

        // The empty list's hint is made once the list is known to be empty, not while it loads.
        function test_anEmptyListShowsItsHintOnceReady() {
            tryVerify(() => findChild(frame, "sessionListSpinner") !== null)
            compare(findChild(frame, "emptySessions"), null)
            testClient.seed(0, 0)
            let empty = null
            tryVerify(() => (empty = findChild(frame, "emptySessions")) !== null && empty.visible)
            tryVerify(() => findChild(empty, "emptyNewSession") !== null)
        }

        function test_sessionRowOpensTheSession() {
            // Until the list is ready a spinner steps a few times a second; then it stops asking for frames.
            const spinner = findChild(frame, "sessionListSpinner")
            verify(spinner)
            tryVerify(() => spinner.turning === true, 10000)
            testClient.seed(6, 3)
            const list = findChild(frame, "sessionList")
            verify(list)
            tryVerify(() => list.count > 0)
            tryVerify(() => spinner.turning === false, 10000)
            verify(!spinner.visible)
            let delegate = null
            tryVerify(() => (delegate = list.itemAtIndex(list.model.rowOf("session-s1"))) !== null)
            const row = delegate.children[0].item
            compare(row.objectName, "sessionRow:s1")
            mousePress(row, 40, 40)
            mouseRelease(row, 40, 40)
            settle()
            compare(testClient.navigator.currentPath, "/session/s1")
            tryVerify(() => row.rowData.selected === true)
        }

        // The permission quick action opens as a link: it leaves no page of its own behind, whatever it is asked
        // (a request the session is not waiting on is not answered), and without a session it goes home.
        function test_liveActionReplacesItselfWithTheSession() {
            testClient.seed(3, 1)
            settle()
            testClient.navigator.openDeepLink("/live-action?sid=s1&pid=not-pending&do=allow")
            settle()
            tryCompare(testClient.navigator, "currentPath", "/session/s1")
            compare(frame.router.depth, 2)
            testClient.navigator.back()
            settle()
            compare(testClient.navigator.currentPath, "/")
            testClient.navigator.push("/live-action?pid=p1&do=deny")
            settle()
            tryCompare(testClient.navigator, "currentPath", "/")
            compare(frame.router.depth, 1)
        }

        function test_paletteByKeyboard() {
            testClient.seed(6, 3)
            testClient.storage.setLocalSetting("commandPaletteEnabled", true)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            let palette = null
            tryVerify(() => (palette = findChild(frame, "commandPalette")) !== null)
            const input = findChild(palette, "paletteInput")
            tryVerify(() => input.activeFocus)
            keyClick("s"); keyClick("e"); keyClick("t"); keyClick("t")
            compare(input.text, "sett")
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            settle()
            compare(testClient.navigator.currentPath, "/settings")
            tryVerify(() => findChild(frame, "commandPalette") === null)
        }

        // The palette's "Sign Out" always asks first: signing out deletes this device's copy of the secret key,
        // the only way back in. The question says so, offers the key, and says what else would be lost.
        function test_paletteSignOutWarnsAboutTheSecretKey_data() {
            return [
                { tag: "nothing else to lose", loss: "" },
                { tag: "a message would be lost", loss: "It also deletes what this device has not handed to the server yet:\n• 1 message not sent yet" },
            ]
        }
        function test_paletteSignOutWarnsAboutTheSecretKey(data) {
            testClient.seed(2, 1)
            testClient.signOutLoss = data.loss
            testClient.storage.setLocalSetting("commandPaletteEnabled", true)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            let palette = null
            tryVerify(() => (palette = findChild(frame, "commandPalette")) !== null)
            const input = findChild(palette, "paletteInput")
            tryVerify(() => input.activeFocus)
            for (const letter of "sign out")
                keyClick(letter)
            keyClick(Qt.Key_Return)
            tryCompare(Modal, "count", 1)
            tryVerify(() => findChild(frame, "commandPalette") === null)
            const message = Modal.top.message
            verify(message.indexOf("the only way back into this account") >= 0, message)
            verify(message.indexOf("Settings → Account → Secret Key") >= 0, message)
            compare(message.endsWith(data.loss), true, message)
            compare(Modal.top.buttons.map((button) => button.text), ["Cancel", "Show Secret Key", "Log out"])
            compare(testClient.signOuts, 0)
            // The key first: the account screen opens with it shown, and nobody is signed out.
            Modal.pressButton(1)
            settle()
            compare(testClient.navigator.currentPath, "/settings/account?reveal=secretKey")
            compare(testClient.signOuts, 0)
            testClient.navigator.popToHome()
            settle()
            // Asked again, it signs out.
            keyClick(Qt.Key_K, Qt.ControlModifier)
            tryVerify(() => (palette = findChild(frame, "commandPalette")) !== null)
            tryVerify(() => findChild(palette, "paletteInput").activeFocus)
            for (const letter of "sign out")
                keyClick(letter)
            keyClick(Qt.Key_Return)
            tryCompare(Modal, "count", 1)
            Modal.pressButton(2)
            tryCompare(testClient, "signOuts", 1)
            testClient.signOutLoss = ""
        }

        // Every row in the palette's list is whole or out of sight; the list shows that it scrolls; the arrow keys
        // keep the selected command whole in view, with its group's title when it is the first of its group.
        function test_paletteRowsStayWholeAndTheSelectionInView() {
            testClient.seed(6, 3)
            testClient.storage.setLocalSetting("commandPaletteEnabled", true)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            let palette = null
            tryVerify(() => (palette = findChild(frame, "commandPalette")) !== null)
            const input = findChild(palette, "paletteInput")
            tryVerify(() => input.activeFocus)
            const list = findChild(palette, "paletteResults")
            tryVerify(() => list.count > 0 && list.height > 0)
            verify(list.scrolls)
            verify(findChild(palette, "paletteScrollBar").visible)
            verify(findChild(palette, "paletteMoreBelow").visible)

            // Rows are whole or hidden: none crosses the list's top or bottom edge.
            function rowsAreWhole() {
                const top = 0, bottom = list.height
                for (let i = 0; i < list.count; ++i) {
                    const item = list.itemAtIndex(i)
                    if (!item || !item.item)
                        continue
                    const y = item.mapToItem(list, 0, 0).y
                    const inside = y >= top - 0.5 && y + item.height <= bottom + 0.5
                    const outside = y + item.height <= top + 0.5 || y >= bottom - 0.5
                    if (!inside && !outside)
                        return false
                }
                return true
            }
            function selectedInView() {
                const row = list.model.selectedRow
                const item = list.itemAtIndex(row)
                if (!item)
                    return false
                const y = item.mapToItem(list, 0, 0).y
                return y >= -0.5 && y + item.height <= list.height + 0.5
            }
            verify(rowsAreWhole())
            const commandCount = list.model.commandCount
            for (let i = 1; i < commandCount; ++i) {
                keyClick(Qt.Key_Down)
                tryVerify(selectedInView, 1000, "command " + i + " in view")
            }
            tryVerify(() => list.atYEnd)
            tryVerify(() => !findChild(palette, "paletteMoreBelow").visible)
            for (let i = commandCount - 2; i >= 0; --i) {
                keyClick(Qt.Key_Up)
                tryVerify(selectedInView, 1000, "command " + i + " in view")
                const row = list.model.selectedRow
                if (list.model.isGroupTitle(row - 1)) {
                    tryVerify(() => {
                        const title = list.itemAtIndex(row - 1)
                        return title && title.mapToItem(list, 0, 0).y >= -0.5
                    }, 1000, "title of command " + i)
                }
            }
            tryVerify(() => list.atYBeginning)
            tryVerify(rowsAreWhole)
            keyClick(Qt.Key_Escape)
            tryVerify(() => findChild(frame, "commandPalette") === null)
        }

        // An arrow key that takes the selection out of view moves the list from where it was to where the
        // selection is whole over a few frames; with reduced motion, at once. (Whether the list has moved yet
        // right after the key is left to the clock: keyClick lets frames run.)
        function test_paletteSelectionGlidesIntoView_data() {
            return [{ tag: "motion", reduced: false }, { tag: "reduced motion", reduced: true }]
        }
        function test_paletteSelectionGlidesIntoView(data) {
            Theme.reducedMotion = data.reduced
            testClient.seed(6, 3)
            testClient.storage.setLocalSetting("commandPaletteEnabled", true)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            let palette = null
            tryVerify(() => (palette = findChild(frame, "commandPalette")) !== null)
            tryVerify(() => findChild(palette, "paletteInput").activeFocus)
            const list = findChild(palette, "paletteResults")
            tryVerify(() => list.count > 0 && list.height > 0)
            verify(list.scrolls)
            const glide = findChild(list, "paletteGlide")
            verify(glide)
            const started = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'started' }", this)
            started.target = glide
            function selectedInView() {
                const item = list.itemAtIndex(list.model.selectedRow)
                if (!item)
                    return false
                const y = item.mapToItem(list, 0, 0).y
                return y >= -0.5 && y + item.height <= list.height + 0.5
            }
            let before = list.contentY
            for (let i = 1; i < list.model.commandCount && started.count === 0 && list.contentY === before; ++i) {
                before = list.contentY
                keyClick(Qt.Key_Down)
                if (data.reduced)
                    verify(selectedInView(), "command " + i + " in view at once")
            }
            if (data.reduced) {
                compare(started.count, 0)
                verify(list.contentY > before, "some arrow key took the selection below the list's edge")
            } else {
                compare(started.count, 1, "some arrow key took the selection below the list's edge")
                compare(glide.from, before)
                verify(glide.to > before)
                tryVerify(() => !glide.running)
                compare(list.contentY, glide.to)
                verify(selectedInView())
            }
            keyClick(Qt.Key_Escape)
            tryVerify(() => findChild(frame, "commandPalette") === null)
        }

        // Typing after scrolling to the end shows the new results from the top, with the first one selected, and
        // without the list being told of rows the new query no longer has.
        function test_paletteNewQueryStartsAtTheTop() {
            testClient.seed(6, 3)
            testClient.storage.setLocalSetting("commandPaletteEnabled", true)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            let palette = null
            tryVerify(() => (palette = findChild(frame, "commandPalette")) !== null)
            tryVerify(() => findChild(palette, "paletteInput").activeFocus)
            const list = findChild(palette, "paletteResults")
            tryVerify(() => list.count > 0 && list.height > 0)
            for (const query of ["s", "se"]) {
                verify(list.scrolls, "the results before typing " + query + " scroll")
                for (let i = 1; i < list.model.commandCount; ++i)
                    keyClick(Qt.Key_Down)
                tryVerify(() => list.atYEnd, 1000, "scrolled to the end before typing " + query)
                verify(!list.atYBeginning)
                keyClick(query[query.length - 1])
                compare(list.model.query, query)
                tryVerify(() => list.atYBeginning, 1000, query)
                compare(list.model.selectedIndex, 0)
                wait(50)
            }
            keyClick(Qt.Key_Escape)
            tryVerify(() => findChild(frame, "commandPalette") === null)
        }

        // Only a moving pointer selects a row: rows made under a resting one (a new query) leave the selection
        // where typing put it, so that Enter runs the first result and not the row the pointer happens to be on.
        function test_paletteRestingPointerLeavesTheSelectionToTheKeys() {
            testClient.seed(6, 3)
            testClient.storage.setLocalSetting("commandPaletteEnabled", true)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            let palette = null
            tryVerify(() => (palette = findChild(frame, "commandPalette")) !== null)
            tryVerify(() => findChild(palette, "paletteInput").activeFocus)
            const list = findChild(palette, "paletteResults")
            tryVerify(() => list.count > 0 && list.height > 0)
            wait(300) // the opening animation
            // The second command's row: under the group's title (32) and the first row (56).
            const y = 32 + 56 + 28
            mouseMove(list, list.width / 2, y - 4)
            mouseMove(list, list.width / 2, y)
            tryCompare(list.model, "selectedIndex", 1)
            keyClick("s")
            compare(list.model.query, "s")
            compare(list.model.selectedIndex, 0)
            wait(200) // frames go by with the pointer resting on the new rows
            compare(list.model.selectedIndex, 0)
            keyClick(Qt.Key_Down)
            wait(200)
            compare(list.model.selectedIndex, 1)
            // Moving it again selects what it is on: the next row, under the next group's title.
            mouseMove(list, list.width / 2, y + 32 + 56)
            tryCompare(list.model, "selectedIndex", 2)
            keyClick(Qt.Key_Escape)
            tryVerify(() => findChild(frame, "commandPalette") === null)
            // The pointer leaves the window, as the other tests expect it.
            mouseMove(root, -1, -1)
            testClient.storage.setLocalSetting("commandPaletteEnabled", false)
        }

        function test_ctrlKWithThePaletteOffReachesTheField() {
            testClient.seed(2, 1)
            const field = createTemporaryQmlObject("import QtQuick.Controls; TextField { text: 'abc' }", frame)
            field.forceActiveFocus()
            field.cursorPosition = 3
            keyClick(Qt.Key_K, Qt.ControlModifier)
            wait(50)
            verify(findChild(frame, "commandPalette") === null)
            compare(field.text, "abc")
            keyClick("d")
            compare(field.text, "abcd")
        }

        // The palette keeps the keyboard: Tab either way stays inside, so typing, the arrows and Escape still
        // reach it; Escape closes it from wherever the focus is inside; Ctrl+K closes the open palette instead of
        // stacking a second one.
        function test_paletteKeepsTheKeyboard() {
            testClient.seed(6, 3)
            testClient.storage.setLocalSetting("commandPaletteEnabled", true)
            settle()
            keyClick(Qt.Key_K, Qt.ControlModifier)
            let palette = null
            tryVerify(() => (palette = findChild(frame, "commandPalette")) !== null)
            let input = findChild(palette, "paletteInput")
            tryVerify(() => input.activeFocus)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            keyClick(Qt.Key_Tab)
            verify(input.activeFocus)
            keyClick("s"); keyClick("e"); keyClick("t")
            compare(input.text, "set")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Escape)
            tryVerify(() => findChild(frame, "commandPalette") === null)

            keyClick(Qt.Key_K, Qt.ControlModifier)
            tryVerify(() => (palette = findChild(frame, "commandPalette")) !== null)
            input = findChild(palette, "paletteInput")
            tryVerify(() => input.activeFocus)
            compare(input.text, "") // made afresh
            compare(Modal.count, 1)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            tryVerify(() => findChild(frame, "commandPalette") === null)
            compare(Modal.count, 0)

            keyClick(Qt.Key_K, Qt.ControlModifier)
            tryVerify(() => (palette = findChild(frame, "commandPalette")) !== null)
            tryVerify(() => findChild(palette, "paletteInput").activeFocus)
            palette.forceActiveFocus() // the card itself, not the field
            keyClick("x") // typing goes back to the field
            compare(findChild(palette, "paletteInput").text, "x")
            palette.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryVerify(() => findChild(frame, "commandPalette") === null)
            compare(Modal.count, 0)

            // Opened from a text field (the composer), closed by Escape or Ctrl+K: the field has the keys again.
            const composer = createTemporaryQmlObject("import QtQuick; TextInput { width: 200; height: 30 }", frame)
            for (const close of [Qt.Key_Escape, Qt.Key_K]) {
                composer.forceActiveFocus()
                keyClick(Qt.Key_K, Qt.ControlModifier)
                tryVerify(() => (palette = findChild(frame, "commandPalette")) !== null)
                tryVerify(() => findChild(palette, "paletteInput").activeFocus)
                keyClick(close, close === Qt.Key_K ? Qt.ControlModifier : Qt.NoModifier)
                tryVerify(() => findChild(frame, "commandPalette") === null)
                tryVerify(() => composer.activeFocus)
                keyClick("z")
            }
            compare(composer.text, "zz")
        }

        // The sidebar's segment is chosen when the sidebar is made, from the path it opens on, and then only by
        // its buttons: the path moving on (a link, the palette, Back) leaves it where it is.
        function test_sidebarSegmentIsChosenOnceThenByItsButtons() {
            testClient.seed(2, 1)
            testClient.storage.setSetting("roomsEnabled", true)
            settle()
            let sidebar = findChild(frame, "sidebar")
            compare(sidebar.segment, "sessions")
            testClient.navigator.push("/rooms")
            settle()
            compare(sidebar.segment, "sessions")
            testClient.navigator.popToHome()
            settle()
            mouseClick(findChild(sidebar, "segment:rooms"))
            compare(sidebar.segment, "rooms")
            compare(testClient.navigator.currentPath, "/rooms")
            settle()
            testClient.navigator.back()
            settle()
            compare(sidebar.segment, "rooms")
            // Made again (collapsed, then expanded) on a Rooms path: it starts on Rooms; elsewhere on the code.
            for (const [path, segment] of [["/rooms", "rooms"], ["/settings", "sessions"]]) {
                testClient.storage.setLocalSetting("sidebarCollapsed", true)
                tryCompare(frame, "sidebarShown", false)
                testClient.navigator.push(path)
                settle()
                testClient.storage.setLocalSetting("sidebarCollapsed", false)
                tryVerify(() => (sidebar = findChild(frame, "sidebar")) !== null)
                compare(sidebar.segment, segment)
                testClient.navigator.popToHome()
                settle()
            }
        }

        // One new-session screen at most: a second Ctrl+N, or the palette's "New Session", on an open one does
        // not stack another (each would take the pickers' choices).
        function test_oneNewSessionScreen() {
            testClient.seed(2, 1)
            testClient.storage.setLocalSetting("commandPaletteEnabled", true)
            settle()
            keyClick(Qt.Key_N, Qt.ControlModifier)
            settle()
            compare(testClient.navigator.currentPath, "/new")
            compare(frame.router.depth, 2)
            keyClick(Qt.Key_N, Qt.ControlModifier)
            settle()
            compare(frame.router.depth, 2)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            let palette = null
            tryVerify(() => (palette = findChild(frame, "commandPalette")) !== null)
            tryVerify(() => findChild(palette, "paletteInput").activeFocus)
            for (const c of "new session")
                keyClick(c)
            keyClick(Qt.Key_Return)
            tryVerify(() => findChild(frame, "commandPalette") === null)
            settle()
            compare(testClient.navigator.currentPath, "/new")
            compare(testClient.navigator.depth, 2)
            compare(frame.router.depth, 2)
        }

        // The narrow window's tabs carry the same screens as the wide window: no placeholder of a later version,
        // the Rooms list and the settings home each in their tab (where the program has their modules), and
        // the settings tab's server button while a server of the user's own is in use.
        function test_phoneTabsShowTheirScreens() {
            testClient.seed(2, 1)
            testClient.storage.setSetting("roomsEnabled", true)
            root.width = 800
            root.height = 560
            let tabs = null
            tryVerify(() => (tabs = findChild(frame, "phoneTabs")) !== null)
            settle()
            for (const tab of ["rooms", "settings", "sessions"]) {
                let button = null
                tryVerify(() => (button = findChild(tabs, "tab:" + tab)) !== null && button.width > 0)
                mouseClick(button)
                compare(tabs.active, tab)
                compare(Checks.textsContaining(frame, "later version").length, 0, tab)
            }
            compare(findChild(tabs, "tabRooms").screen, "qrc:/qt/qml/Tandry/Rooms/RoomsSidebar.qml")
            compare(findChild(tabs, "tabSettings").screen, "qrc:/qt/qml/Tandry/Settings/SettingsScreen.qml")

            mouseClick(findChild(tabs, "tab:settings"))
            compare(tabs.active, "settings")
            const server = findChild(tabs, "tabServer")
            verify(!server.visible, "the default server: no button")
            testClient.customServer = "selfhosted.example:4443"
            tryVerify(() => server.visible)
            server.forceActiveFocus()
            keyClick(Qt.Key_Return)
            settle()
            compare(testClient.navigator.currentPath, "/server")
            testClient.navigator.popToHome()
            settle()
            testClient.customServer = ""
            // Rooms switched off while their tab shows: back to the sessions.
            mouseClick(findChild(tabs, "tab:rooms"))
            testClient.storage.setSetting("roomsEnabled", false)
            compare(tabs.active, "sessions")
        }

        // The connection's error says why, beside the word, and "Retry" asks the channel to try at once.
        function test_statusLineSaysWhyAndRetries_data() {
            return [
                { tag: "refused", failure: "refused", reason: "refused by the server" },
                { tag: "unreachable", failure: "unreachable", reason: "server unreachable" },
                { tag: "bad answer", failure: "badAnswer", reason: "unexpected answer from the server" },
                { tag: "timed out", failure: "timedOut", reason: "timed out" },
            ]
        }
        function test_statusLineSaysWhyAndRetries(data) {
            testClient.seed(2, 1)
            const sidebar = findChild(frame, "sidebar")
            verify(sidebar)
            const reason = findChild(sidebar, "statusReason")
            const retry = findChild(sidebar, "statusRetry")
            testClient.setChannelStatus("connected", "")
            verify(!reason.visible && !retry.visible)
            testClient.setChannelStatus("error", data.failure)
            compare(findChild(sidebar, "statusWord").text, "error")
            tryVerify(() => reason.visible)
            compare(reason.text, "· " + data.reason)
            // In the narrowest sidebar the line stays between the icon and the collapse button.
            root.width = 800
            root.height = 640
            tryCompare(sidebar, "width", 250)
            const line = findChild(sidebar, "statusLine")
            const left = line.mapToItem(sidebar, 0, 0).x
            verify(left >= 44 && left + line.width <= 250 - 44, left + " + " + line.width)
            grabImage(sidebar).save("status-line-" + data.failure + ".png")
            verify(retry.visible)
            const before = testClient.reconnects
            mouseClick(retry)
            compare(testClient.reconnects, before + 1)
            retry.children[1].forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(testClient.reconnects, before + 2)
            testClient.setChannelStatus("connected", "")
            verify(!reason.visible && !retry.visible)
        }

        // The profile row of the sidebar's footer shows the account's name and opens the settings home, by
        // keyboard and by mouse, whether or not Rooms are on (its Rooms profile is the Rooms list's own row).
        function test_sidebarProfileRowOpensTheSettings() {
            testClient.seed(2, 1)
            const row = findChild(frame, "sidebarProfilePress")
            verify(row)
            settle()
            row.forceActiveFocus()
            keyClick(Qt.Key_Return)
            settle()
            compare(testClient.navigator.currentPath, "/settings")
            testClient.navigator.popToHome()
            settle()
            mouseClick(findChild(frame, "sidebarProfile"))
            settle()
            compare(testClient.navigator.currentPath, "/settings")
        }

        function test_changelogMarksTheNotesRead() {
            testClient.behindOnNotes()
            verify(testClient.changelog.hasUnread)
            testClient.navigator.push("/changelog")
            settle()
            tryVerify(() => findChild(frame, "changelogScreen") !== null)
            verify(!testClient.changelog.hasUnread)
            compare(page("/changelog").headerTitle, "What's New")
        }

        // Alt+Left goes back wherever the keyboard is on a screen: a read-only text with a selection in it claims
        // the key from the shortcut and leaves it unused.
        function test_backKeyFromAReadOnlyText() {
            testClient.seed(2, 1)
            settle()
            testClient.navigator.push("/changelog")
            settle()
            const screen = page("/changelog")
            verify(screen)
            const text = createTemporaryObject(readOnlyText, screen)
            text.forceActiveFocus()
            text.selectAll()
            verify(text.activeFocus && text.selectedText.length > 0)
            keyClick(Qt.Key_Left, Qt.AltModifier)
            settle()
            compare(testClient.navigator.currentPath, "/")
        }

        function test_welcomeWhenSignedOut() {
            testClient.signedIn = false
            tryVerify(() => findChild(frame, "welcomeScreen") !== null)
            verify(findChild(frame, "sidebar") === null)
            let create = null
            tryVerify(() => (create = findChild(frame, "createAccount")) !== null && create.visible && create.width > 0)
            settle()
            // Built asynchronously and laid out after: click once the button has stopped moving.
            let last = null
            // (The layout may swap the button for the other orientation's: find it afresh each time.)
            tryVerify(() => {
                create = findChild(frame, "createAccount")
                if (!create || !create.visible || create.width <= 0)
                    return false
                const at = create.mapToItem(null, 0, 0)
                const still = last !== null && at.x === last.x && at.y === last.y
                last = at
                return still
            })
            // By the keyboard: a click computed from a layout still settling on a loaded machine can miss.
            create.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(testClient, "accountRequests", 1)
            verify(create.busy)
            keyClick(Qt.Key_Return) // a second press while it runs does nothing
            compare(testClient.accountRequests, 1)
            // A refused press says why, under the button.
            const refusal = findChild(frame, "accountRefusal")
            verify(refusal && !refusal.visible)
            testClient.accountRefusal = "Tandry is still starting. Try again in a moment."
            verify(refusal.visible)
            compare(refusal.text, testClient.accountRefusal)
        }
    }
}
