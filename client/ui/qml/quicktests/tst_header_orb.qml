import QtQuick
import QtTest
import Tandry.Ui

Item {
    id: root
    width: 400
    height: 400

    Component { id: stackHeader; StackHeader { width: 400 } }
    Component { id: orbComponent; ThinkingOrb { orbState: "working" } }
    Component {
        id: scroller
        Flickable {
            width: 200; height: 100
            clip: true
            contentHeight: 1000
            property alias orb: inner
            ThinkingOrb { id: inner; y: 500; orbState: "listening"; size: 20 }
        }
    }
    Component {
        id: madeTitle
        UiText { objectName: "madeTitle"; property string routeName; property color tint; text: "Made for " + routeName }
    }
    Component {
        id: sideSlot
        Item { objectName: "sideSlot"; width: 20; height: 20; property bool canGoBack; property color tint }
    }
    SignalSpy { id: backSpy; signalName: "backRequested" }

    TestCase {
        name: "HeaderAndOrb"
        when: windowShown

        function init() { failOnWarning(/.*/) }
        function cleanup() { Theme.reducedMotion = false }

        function test_hidden_route_has_no_header() {
            const h = createTemporaryObject(stackHeader, root, { options: { headerShown: false, title: "Settings" } })
            verify(!h.active)
            compare(h.item, null)
        }

        function test_text_title_and_back_arrow() {
            const h = createTemporaryObject(stackHeader, root, { options: { title: "Settings" }, canGoBack: true, depth: 2 })
            verify(h.active)
            compare(h.item.title, "Settings")
            const back = findChild(h.item, "headerBack")
            verify(back !== null)
            backSpy.target = h
            backSpy.clear()
            mouseClick(back)
            compare(backSpy.count, 1)
            h.tablet = true
            tryVerify(() => findChild(h.item, "headerBack") === null, 1000)
            h.depth = 3
            tryVerify(() => findChild(h.item, "headerBack") !== null, 1000)
        }

        function test_title_made_by_the_route_gets_its_name_and_tint() {
            const h = createTemporaryObject(stackHeader, root, {
                options: { headerTitle: madeTitle, title: "Ignored", headerTintColor: "#ff0000" },
                routeName: "settings/appearance" })
            verify(h.active)
            const made = findChild(h.item, "madeTitle")
            verify(made !== null)
            compare(made.routeName, "settings/appearance")
            compare(made.tint, "#ff0000")
            verify(made.visible)
            compare(h.item.title, "")
            const text = createTemporaryObject(stackHeader, root, { options: { headerTitle: "Appearance" } })
            compare(text.item.title, "Appearance")
            compare(findChild(text.item, "madeTitle"), null)
        }

        function test_side_slots_hear_whether_the_stack_can_go_back_and_the_tint() {
            const h = createTemporaryObject(stackHeader, root, {
                options: { headerLeft: sideSlot, headerTintColor: "#00ff00" }, canGoBack: true, depth: 2 })
            const left = findChild(h.item, "sideSlot")
            verify(left !== null)
            verify(left.canGoBack)
            compare(left.tint, "#00ff00")
            compare(findChild(h.item, "headerBack"), null) // the route's own left element replaces the arrow
            h.canGoBack = false
            verify(!left.canGoBack)
        }

        function test_orb_animates_while_visible_and_stills_under_reduced_motion() {
            const orb = createTemporaryObject(orbComponent, root)
            tryVerify(() => orb.animating, 1000)
            const before = orb.framesDrawn
            tryVerify(() => orb.framesDrawn > before + 2, 2000)
            Theme.reducedMotion = true
            verify(!orb.animating)
            compare(orb.frameTime(), 0.6)
            const still = orb.framesDrawn
            wait(50)
            verify(orb.framesDrawn <= still + 1)
            Theme.reducedMotion = false
            orb.paused = true
            verify(!orb.animating)
            compare(orb.frameTime(), 0)
        }

        function test_orb_follows_the_desktop_motion_setting_live() {
            const orb = createTemporaryObject(orbComponent, root)
            tryVerify(() => orb.animating, 1000)
            Theme.applySystemSetting("org.gnome.desktop.interface", "enable-animations", false)
            verify(Theme.reducedMotion)
            verify(!orb.animating)
            compare(orb.frameTime(), 0.6)
            Theme.applySystemSetting("org.gnome.desktop.interface", "color-scheme", "prefer-dark")
            verify(Theme.reducedMotion)
            Theme.applySystemSetting("org.gnome.desktop.interface", "enable-animations", true)
            verify(!Theme.reducedMotion)
            tryVerify(() => orb.animating, 1000)
        }

        function test_orb_scrolled_out_of_view_draws_nothing_until_back() {
            const f = createTemporaryObject(scroller, root)
            const orb = f.orb
            verify(!orb.isOnScreen())
            waitForRendering(f)
            verify(!orb.animating)
            compare(orb.framesDrawn, 0)
            f.contentY = 480
            tryVerify(() => orb.animating, 1000)
            tryVerify(() => orb.framesDrawn > 0, 1000)
            f.contentY = 0
            tryVerify(() => !orb.animating, 1000)
        }
    }
}
