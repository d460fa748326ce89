import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Friends
import "../../../ui/qml/testing/screen_checks.js" as Checks

Item {
    id: root
    width: 900
    height: 900

    Component { id: friendsScreen; FriendsScreen { anchors.fill: parent } }
    Component { id: searchScreen; FriendSearchScreen { anchors.fill: parent } }
    Component { id: userScreen; UserScreen { anchors.fill: parent } }

    function findAll(item, name, found) {
        if (item.objectName === name)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            findAll(item.children[i], name, found)
        return found
    }
    function find(item, name) {
        const found = findAll(item, name, [])
        if (found.length === 0)
            throw new Error("no " + name)
        return found[0]
    }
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

    TestCase {
        name: "FriendsScreens"
        when: windowShown

        function initTestCase() {
            if (!fixture.available)
                skip("the stand-in server is not running")
            Modal.mounted = true
        }
        function init() {
            Modal.hideAll()
            fixture.navigator.reset()
        }

        function checkTabReachesAll(screen) {
            const stops = tabStops(screen)
            verify(stops.length > 0)
            const reached = new Set()
            screen.forceActiveFocus()
            for (let i = 0; i < stops.length * 2 + 2 && reached.size < stops.length; ++i) {
                keyClick(Qt.Key_Tab)
                const focused = stops.find((stop) => stop.activeFocus)
                if (focused)
                    reached.add(focused)
            }
            compare(stops.filter((stop) => !reached.has(stop)).map((stop) => stop.objectName || stop.Accessible.name), [])
        }

        function test_friendsListGroupsTheRelationships() {
            const screen = createTemporaryObject(friendsScreen, root, { client: fixture })
            // Other tests of this run change the relationships: the list follows the store.
            tryVerify(() => screen.model.friends.length === fixture.storedCount("friend") && screen.model.friends.length > 0)
            compare(screen.model.pending.length, fixture.storedCount("pending"))
            compare(screen.model.requested.length, fixture.storedCount("requested"))
            verify(!find(screen, "noFriends").visible)
            const rows = tabStops(screen)
            rows[0].forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(fixture.navigator.lastRoute.startsWith("/user/"))
            checkTabReachesAll(screen)
        }

        function test_searchShowsHelpForBlanksAndFindsUsers() {
            const screen = createTemporaryObject(searchScreen, root, { client: fixture })
            verify(find(screen, "howToFind").visible)
            screen.input.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Space)
            wait(400)
            verify(find(screen, "howToFind").visible, "blanks show the help and send nothing")
            verify(!screen.model.searching)
            screen.input.text = fixture.strangerName
            tryCompare(screen.model.results, "length", 1, 10000)
            const card = find(screen, "result:" + fixture.strangerName)
            compare(Checks.textsContaining(card, "Barbara Liskov").length, 1)
            const button = find(card, "addButton")
            verify(button.enabledNow)
            button.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => fixture.storedStatus(fixture.strangerId) === "requested", 10000)
            verify(!screen.model.sending)
            screen.input.text = "nobody-at-all-here"
            tryVerify(() => find(screen, "noUserFound").visible, 10000)
            checkTabReachesAll(screen)
        }

        function test_profileOfAFriendAsksBeforeRemoving() {
            const screen = createTemporaryObject(userScreen, root, { client: fixture, routeParams: { id: fixture.friendId } })
            tryVerify(() => screen.user.id === fixture.friendId, 10000)
            verify(find(screen, "friendBadge").visible)
            const bio = find(screen, "userBio")
            compare(bio.text, "Compilers, <i>nanoseconds</i> & COBOL")
            compare(bio.textFormat, Text.PlainText)
            const remove = find(screen, "action:remove")
            remove.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(Modal.count, 1)
            Modal.pressButton(0)
            compare(screen.user.status, "friend", "cancelled: nothing sent")
            checkTabReachesAll(screen)
        }

        function test_acceptingTurnsActionsIntoRemove() {
            const screen = createTemporaryObject(userScreen, root, { client: fixture, routeParams: { id: fixture.pendingId } })
            tryVerify(() => screen.user.status === "pending", 10000)
            verify(find(screen, "action:deny").visible)
            const accept = find(screen, "action:accept")
            accept.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(Modal.count, 0, "accepting asks nothing")
            tryVerify(() => screen.user.status === "friend", 10000)
            tryVerify(() => findAll(screen, "action:remove", []).length === 1)
            tryVerify(() => fixture.storedStatus(fixture.pendingId) === "friend", 10000)
        }

        function test_cancellingARequestAsks() {
            const screen = createTemporaryObject(userScreen, root, { client: fixture, routeParams: { id: fixture.requestedId } })
            tryVerify(() => screen.user.status === "requested", 10000)
            const cancel = find(screen, "action:cancel")
            cancel.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(Modal.count, 1)
            Modal.pressButton(1)
            tryVerify(() => screen.user.status === "none", 10000)
            verify(findAll(screen, "action:request", []).length === 1)
        }

        function test_unknownUserShowsNotFound() {
            const screen = createTemporaryObject(userScreen, root, { client: fixture, routeParams: { id: "no-such-user" } })
            tryVerify(() => find(screen, "userNotFound").visible, 10000)
            compare(find(screen, "userNotFound").text, "User not found")
        }
    }
}
