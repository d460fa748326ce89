import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Session

Item {
    id: root
    width: 900
    height: 1400

    Component { id: infoScreen; SessionInfoScreen { anchors.fill: parent } }
    Component { id: joinScreen; JoinSessionScreen { anchors.fill: parent } }
    Component { id: historyScreen; SessionHistoryScreen { anchors.fill: parent } }
    Component { id: infoRow; SessionInfoRow { width: 400 } }
    // The dialogs the screens ask for are shown here, as the root layout mounts its host.
    ModalHost { z: 10 }

    function findAll(item, name, found) {
        if (item.objectName === name)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            findAll(item.children[i], name, found)
        return found
    }
    function find(item, name) {
        return findAll(item, name, [])[0]
    }

    TestCase {
        name: "SessionInfoScreens"
        when: windowShown

        function init() {
            Modal.hideAll()
            if (fixture.owner) fixture.owner.navigator.clear()
            if (fixture.guest) fixture.guest.navigator.clear()
            fixture.history.navigator.clear()
        }

        function requireStandIn() {
            if (!fixture.available)
                skip("the stand-in server is not running")
        }

        function test_loadingAndDeleted() {
            const waiting = createTemporaryObject(infoScreen, root, { client: null, routeParams: { id: "x" } })
            verify(find(waiting, "loadingNotice").visible)
            compare(find(find(waiting, "loadingNotice"), "noticeTitle").text, "Loading...")
            requireStandIn()
            const gone = createTemporaryObject(infoScreen, root, { client: fixture.owner, routeParams: { id: "no-such-session" } })
            verify(find(gone, "deletedNotice").visible)
            compare(find(find(gone, "deletedNotice"), "noticeTitle").text, "Session has been deleted")
        }

        // Waits until `item` has held its place for a few checks: rows that arrive late move those below them,
        // and a click must land where it was aimed.
        function settled(item) {
            let y = item.mapToItem(root, 0, 0).y
            let still = 0
            tryVerify(() => {
                const now = item.mapToItem(root, 0, 0).y
                still = Math.abs(now - y) < 0.5 ? still + 1 : 0
                y = now
                return still >= 4
            }, 10000, item.objectName + " settles")
            return item
        }

        // The owner sees the head card, the link and the member; a row copies by mouse and by keyboard.
        function test_ownerInfo() {
            requireStandIn()
            const screen = createTemporaryObject(infoScreen, root, { client: fixture.owner, routeParams: { id: fixture.sessionId } })
            tryVerify(() => find(screen, "row_member:" + fixture.guestAccountId) !== undefined, 10000)
            // The links arrive on their own request; once they are in, the rows stop moving under the pointer.
            const linkRowOf = () => {
                const sharing = screen.model.groups.filter(g => g.key === "sharing")[0]
                return sharing ? sharing.rows.filter(r => r.key.startsWith("link:"))[0] : undefined
            }
            tryVerify(() => linkRowOf() !== undefined && find(screen, "row_" + linkRowOf().key) !== undefined, 10000)
            compare(find(screen, "sessionName").text, "Parser options")
            verify(find(screen, "row_createLink").visible)
            verify(find(screen, "row_updateCli") !== undefined)
            verify(find(screen, "row_pendingRequests") !== undefined)
            compare(find(screen, "row_member:" + fixture.guestAccountId).title, "Bo")

            mouseClick(settled(find(screen, "row_copySessionId")))
            tryCompare(Modal, "count", 1)
            compare(Modal.top.title, "Success")
            compare(Modal.top.message, "Tandry Session ID copied to clipboard")
            Modal.hideAll()

            // Tab reaches the first pressable row (the update row); Enter presses it.
            find(screen, "infoList").forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(find(screen, "row_updateCli").activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(Modal, "count", 1)
            compare(Modal.top.message, "npm install -g tandry@latest")
            Modal.hideAll()

            // A link row asks what to do with the link.
            const linkRow = linkRowOf()
            mouseClick(settled(find(screen, "row_" + linkRow.key)))
            tryCompare(Modal, "count", 1)
            compare(Modal.top.title, "Share link")
            compare(Modal.top.buttons.map(b => b.text), ["Copy link", "Revoke link", "Cancel"])
            Modal.pressButton(0)
            tryCompare(Modal, "count", 1)
            compare(Modal.top.title, "Link copied")
        }

        // The head card draws the session's agent as the session list does: a session naming no agent runs the
        // default one (never the app's icon); a session that is not running is greyed.
        function test_headAvatarIsTheSessionsAgent() {
            requireStandIn()
            for (const [id, flavor] of [[fixture.legacyId, "claude"], [fixture.idleId, "codex"]]) {
                const screen = createTemporaryObject(infoScreen, root, { client: fixture.owner, routeParams: { id: id } })
                let avatar = undefined
                tryVerify(() => (avatar = find(screen, "sessionInfoAvatar")) !== undefined, 10000)
                compare(avatar.flavor, flavor, id)
                compare(avatar.look.kind, "agent", id)
                if (id === fixture.idleId)
                    verify(avatar.dimmed && avatar.opacity < 1)
            }
        }

        // A member's name or a link's label is someone else's text: shown as written, never as markup (an image
        // tag would fetch from wherever it points).
        function test_rowsShowPlainText() {
            const markup = "<img src=\"http://127.0.0.1:9/x.png\"><b>Bo</b>"
            const row = createTemporaryObject(infoRow, root, { entry: { key: "member:a", title: markup, subtitle: markup,
                                                                      detail: markup, pressable: true } })
            for (const name of ["rowTitle", "rowSubtitle", "rowDetail"]) {
                const label = find(row, name)
                verify(label !== undefined, name)
                compare(label.textFormat, Text.PlainText, name)
                compare(label.text, markup, name)
            }
        }

        // A guest sees who shared the session and can leave; nothing to share, archive or delete.
        function test_guestInfo() {
            requireStandIn()
            const screen = createTemporaryObject(infoScreen, root, { client: fixture.guest, routeParams: { id: fixture.sessionId } })
            tryVerify(() => find(screen, "row_leave") !== undefined, 10000)
            compare(find(screen, "row_sharedBy").title, "Shared by Ada Lovelace")
            for (const key of ["row_createLink", "row_archive", "row_delete"])
                compare(find(screen, key), undefined, key)
            mouseClick(find(screen, "row_leave"))
            tryCompare(Modal, "count", 1)
            compare(Modal.top.title, "Leave session")
            Modal.pressButton(0) // Cancel: nothing happens
            tryCompare(Modal, "count", 0)
            compare(fixture.guest.navigator.calls, [])
        }

        // A link in the address is taken out of it at once, then previewed; Enter joins.
        function test_joinFromAddress() {
            requireStandIn()
            const first = createTemporaryObject(joinScreen, root, { client: fixture.guest, routeParams: fixture.linkAddress })
            compare(fixture.guest.navigator.calls, ["replace /session/join"])
            const screen = createTemporaryObject(joinScreen, root, { client: fixture.guest, routeParams: {} })
            tryCompare(screen.model, "state", "preview", 10000)
            compare(find(screen, "joinDescription").text, "Ada Lovelace shared a session with you.")
            // The footer sits under the buttons.
            const footer = find(screen, "joinFooter")
            verify(footer !== undefined && footer.visible)
            compare(footer.text, "Joining adds the session to your list. You can leave it at any time.")
            const cancel = find(screen, "cancelButton")
            verify(footer.mapToItem(screen, 0, 0).y >= cancel.mapToItem(screen, 0, cancel.height).y)
            find(screen, "joinButton").forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => fixture.guest.navigator.calls.length === 2, 10000)
            compare(fixture.guest.navigator.calls[1], "replace /session/" + fixture.sessionId)
        }

        function test_joinWithoutLink() {
            const screen = createTemporaryObject(joinScreen, root, { client: null, routeParams: {} })
            compare(screen.model.state, "invalid")
            const notice = find(screen, "invalidNotice")
            verify(notice.visible)
            compare(find(notice, "noticeTitle").text, "Invalid share link")
            compare(find(notice, "noticeDetail").text, "This link is missing its key or was revoked. Ask for a new one.")
        }

        // Days under their headings; the arrows skip headings and Enter opens the session.
        function test_history() {
            const screen = createTemporaryObject(historyScreen, root, { client: fixture.history })
            tryVerify(() => findAll(screen, "heading", []).length === 3, 5000,
                      "headings: " + findAll(screen, "heading", []).length + " rows: " + screen.model.rowCount() + " count " + find(screen, "historyList").count + " h " + find(screen, "historyList").height + " w " + find(screen, "historyList").width + " vis " + find(screen, "historyList").visible + " item0 " + find(screen, "historyList").itemAtIndex(0))
            const list = find(screen, "historyList")
            const headings = []
            for (let i = 0; i < list.count; ++i)
                if (screen.model.rowKind(i) === "heading")
                    headings.push(list.itemAtIndex(i).title)
            compare(headings, ["Today", "Yesterday", "4 days ago"])
            list.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(fixture.history.navigator.calls, ["session h2"])
            mouseClick(findAll(screen, "sessionRow", [])[0])
            compare(fixture.history.navigator.calls[1], "session h1")
        }
    }
}
