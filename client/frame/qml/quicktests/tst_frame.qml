import QtQuick
import QtQuick.Controls
import QtTest
import Tandry.Ui
import Tandry.Frame

Item {
    id: root
    width: 1280
    height: 800

    Component { id: frameComponent; AppFrame { anchors.fill: parent; client: testClient } }

    TestCase {
        name: "Frame"
        when: windowShown

        property var frame: null

        function init() {
            testClient.reset()
            testClient.storage.setLocalSetting("sidebarCollapsed", false)
            root.width = 1280
            root.height = 800
            frame = createTemporaryObject(frameComponent, root)
            verify(frame)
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
            settle()
            // Under load the button may still be settling into place: click until the press lands.
            tryVerify(() => { mouseClick(expand); return frame.sidebarShown }, 5000)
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

        function test_sessionRowOpensTheSession() {
            testClient.seed(6, 3)
            const list = findChild(frame, "sessionList")
            verify(list)
            tryVerify(() => list.count > 0)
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

        function test_changelogMarksTheNotesRead() {
            testClient.behindOnNotes()
            verify(testClient.changelog.hasUnread)
            testClient.navigator.push("/changelog")
            settle()
            tryVerify(() => findChild(frame, "changelogScreen") !== null)
            verify(!testClient.changelog.hasUnread)
            compare(page("/changelog").headerTitle, "What's New")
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
            mouseClick(create)
            tryCompare(testClient, "accountRequests", 1)
            verify(create.busy)
            mouseClick(create) // a second press while it runs does nothing
            compare(testClient.accountRequests, 1)
        }
    }
}
