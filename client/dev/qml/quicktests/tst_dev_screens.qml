import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Dev

// The developer screens by mouse and keyboard: the index's rows and routes, the log viewer over a shared log,
// device info, build constants, and the demos.
Item {
    id: root
    width: 800
    height: 600

    LogFeed { id: sharedLog }
    QtObject {
        id: navigator
        property string lastRoute: ""
        function push(route) { lastRoute = route }
    }
    QtObject {
        id: fakeClient
        readonly property var log: sharedLog
        readonly property var navigator: navigator
        readonly property string serverUrl: "https://api.example.test"
        readonly property var storage: fixture.storage
    }

    Component { id: indexScreen; DevToolsScreen { anchors.fill: parent } }
    Component { id: logsScreen; LogsScreen { anchors.fill: parent } }
    Component { id: deviceScreen; DeviceInfoScreen { anchors.fill: parent } }
    Component { id: constantsScreen; BuildConstantsScreen { anchors.fill: parent } }
    Component { id: todoScreen; TodoDemoScreen { anchors.fill: parent } }
    Component { id: modalScreen; ModalDemoScreen { anchors.fill: parent } }
    Component { id: invertedScreen; InvertedListScreen { anchors.fill: parent } }
    Component { id: stylesScreen; StylesDemoScreen { anchors.fill: parent } }
    Component { id: toolsScreen; ToolsDemoScreen { anchors.fill: parent } }
    Component { id: messagesScreen; MessagesDemoScreen { anchors.fill: parent } }
    ModalHost { anchors.fill: parent; z: 100 }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    function findAll(item, name, out) {
        if (item.objectName === name)
            out.push(item)
        for (let i = 0; i < item.children.length; ++i)
            findAll(item.children[i], name, out)
        return out
    }
    // Out of the window at once: destroy() waits for the event loop, and the next test's Tab would still
    // walk this screen's controls.
    function discard(screen) {
        screen.visible = false
        screen.parent = null
        screen.destroy()
    }
    function tabStops(item) {
        const stops = []
        const walk = (node) => {
            if (!node.visible)
                return
            if (node.activeFocusOnTab && node.enabled && node.disabled !== true)
                stops.push(node)
            for (let i = 0; i < node.children.length; ++i)
                walk(node.children[i])
        }
        walk(item)
        return stops
    }

    TestCase {
        name: "DevScreens"
        when: windowShown

        function init() {
            Modal.mounted = true
            Modal.hideAll()
            navigator.lastRoute = ""
        }

        // Tab walks every control of the screen, and each shows its focus ring.
        function checkTabReachesAll(screen) {
            const stops = tabStops(screen)
            verify(stops.length > 0)
            const reached = new Set()
            screen.forceActiveFocus()
            for (let i = 0; i < stops.length * 2 + 20 && reached.size < stops.length; ++i) {
                keyClick(Qt.Key_Tab)
                const focused = stops.find((stop) => stop.activeFocus)
                if (focused) {
                    reached.add(focused)
                    // The ring sits in the control or, for a field drawn in a box, on the box around it.
                    const rings = findAll(screen, "focusRing", []).filter((ring) => ring.visible)
                    verify(rings.length > 0, "a focus ring on " + (focused.objectName || focused.Accessible.name))
                }
            }
            const missed = stops.filter((stop) => !reached.has(stop)).map((stop) => stop.objectName || stop.Accessible.name)
            compare(missed, [], "Tab reaches every control")
        }

        function test_indexListsEveryDemoAndOpensItsRoute_data() {
            return [
                { tag: "device info", route: "/dev/device-info" }, { tag: "list", route: "/dev/list-demo" },
                { tag: "typography", route: "/dev/typography" }, { tag: "colors", route: "/dev/colors" },
                { tag: "messages", route: "/dev/messages-demo" }, { tag: "inverted", route: "/dev/inverted-list" },
                { tag: "tools", route: "/dev/tools2" }, { tag: "shimmer", route: "/dev/shimmer-demo" },
                { tag: "multi text input", route: "/dev/multi-text-input" }, { tag: "input styles", route: "/dev/input-styles" },
                { tag: "modal", route: "/dev/modal-demo" }, { tag: "unit tests", route: "/dev/tests" },
                { tag: "styles", route: "/dev/styles-demo" }, { tag: "qr", route: "/dev/qr-test" },
                { tag: "todo", route: "/dev/todo-demo" }
            ]
        }
        function test_indexListsEveryDemoAndOpensItsRoute(data) {
            const screen = createTemporaryObject(indexScreen, root, { client: fakeClient })
            const row = find(screen, "demo:" + data.route)
            verify(row, data.route)
            waitForRendering(screen)
            tryVerify(() => screen.list.contentHeight > screen.list.height)
            const target = Math.max(0, Math.min(row.mapToItem(screen.list.contentItem, 0, 0).y - 100, screen.list.contentHeight - screen.list.height))
            screen.list.contentY = target
            tryCompare(screen.list, "contentY", target)
            waitForRendering(screen)
            mouseClick(row)
            compare(navigator.lastRoute, data.route)
        }

        function test_indexRowsByKeyboard() {
            const screen = createTemporaryObject(indexScreen, root, { client: fakeClient })
            compare(find(screen, "apiEndpoint").detail, "https://api.example.test")
            compare(screen.model.socketSubtitle, "No connection info")
            compare(screen.model.socketIcon, "unknown")
            const logs = find(screen, "viewLogs")
            logs.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(navigator.lastRoute, "/dev/logs")
            find(screen, "buildConstants").forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(navigator.lastRoute, "/dev/build-constants")
            checkTabReachesAll(screen)
        }

        // The shared feed follows the log while a viewer is in view, and not once it is closed or covered.
        function test_theLogIsFollowedWhileTheViewerIsShown() {
            sharedLog.clear()
            const screen = createTemporaryObject(logsScreen, root, { client: fakeClient })
            compare(sharedLog.count, 3)
            find(screen, "copyLogs").forceActiveFocus()
            screen.visible = false
            compare(sharedLog.count, 0, "covered: nothing held")
            verify(!find(screen, "copyLogs").disabled, "hiding changes no control")
            sharedLog.addTestEntry()
            compare(sharedLog.count, 0)
            screen.visible = true
            compare(sharedLog.count, 4)
            tryCompare(screen.list, "count", 4)
            screen.destroy()
            tryCompare(sharedLog, "count", 0)
        }

        // While shown, the demo's samples are a session of the client's store, drawn from there; closing the
        // demo takes them out.
        function test_messagesDemoKeepsItsSamplesInTheStoreWhileShown() {
            compare(fixture.storedMessages("demo-messages-session"), -1)
            const screen = createTemporaryObject(messagesScreen, root, { client: fakeClient })
            waitForRendering(screen)
            compare(fixture.storedMessages("demo-messages-session"), 6)
            compare(screen.list.count, 6)
            tryVerify(() => screen.list.contentHeight > 0)
            screen.destroy()
            tryVerify(() => fixture.storedMessages("demo-messages-session") === -1, 5000, "taken out on close")
        }

        function test_theLogViewerSeedsOnceAndFollowsTheLog() {
            sharedLog.clear()
            const screen = createTemporaryObject(logsScreen, root, { client: fakeClient })
            waitForRendering(screen)
            compare(sharedLog.count, 3)
            compare(sharedLog.lines(), ["Logger initialized", "Sample debug message", "Application started successfully"])
            const again = createTemporaryObject(logsScreen, root, { client: fakeClient })
            compare(sharedLog.count, 3, "opening it again adds nothing")
            again.destroy()
            mouseClick(find(screen, "addTestLog"))
            compare(sharedLog.count, 4)
            verify(sharedLog.lines()[3].startsWith("Test log entry at "))
            tryCompare(screen.list, "count", 4)
            checkTabReachesAll(screen)
        }

        function test_clearingAsksFirstAndLeavesTheEmptyState() {
            sharedLog.clear()
            const screen = createTemporaryObject(logsScreen, root, { client: fakeClient })
            find(screen, "clearLogs").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(Modal.count, 1)
            compare(Modal.top.title, "Clear Logs")
            Modal.pressButton(0) // cancel
            compare(sharedLog.count, 3)
            find(screen, "clearLogs").pressed()
            Modal.pressButton(1)
            compare(sharedLog.count, 0)
            tryVerify(() => find(screen.list.headerItem, "emptyLogs").visible)
            verify(find(screen, "copyLogs").disabled)
            verify(find(screen, "clearLogs").disabled)
        }

        function test_copyingTellsHowManyLines() {
            sharedLog.clear()
            const screen = createTemporaryObject(logsScreen, root, { client: fakeClient })
            find(screen, "copyLogs").pressed()
            compare(Modal.count, 1)
            compare(Modal.top.title, "Copied")
            compare(Modal.top.message, "3 log entries copied to clipboard")
        }

        function test_deviceInfoFollowsTheWindow() {
            const screen = createTemporaryObject(deviceScreen, root)
            const groups = screen.model.groups.map((g) => g.title)
            compare(groups, ["Safe Area Insets", "Device Detection", "Screen Dimensions", "Platform Info", "App Info"])
            verify(screen.model.windowWidth > 0)
        }

        function test_buildConstantsCollapseByKeyboardAndMaskSecrets() {
            const screen = createTemporaryObject(constantsScreen, root, { client: fakeClient })
            const build = find(screen, "section:Build Configuration")
            verify(find(build, "json").visible)
            const manifest = find(screen, "section:Manifest")
            verify(!find(manifest, "json").visible, "collapsed at first")
            find(manifest, "toggle").forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(find(manifest, "json").visible)
            find(build, "copy").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(Modal.top.title, "Copied")
            compare(Modal.top.message, "JSON data copied to clipboard")
            Modal.hideAll()
            checkTabReachesAll(screen)
        }

        // The App Configuration section is what the program loaded from its build-time configuration, with or
        // without a client: the server address in use is not part of it.
        function test_appConfigurationIsWhatTheProgramLoaded() {
            const withClient = createTemporaryObject(constantsScreen, root, { client: fakeClient })
            const alone = createTemporaryObject(constantsScreen, root)
            const sections = [withClient, alone].map((screen) => find(screen, "section:App Configuration"))
            compare(find(sections[0], "json").text, find(sections[1], "json").text)
            compare(find(sections[0], "copy").visible, find(sections[1], "copy").visible)
            verify(find(sections[0], "json").text.indexOf("api.example.test") < 0)
            const section = withClient.model.sections[3]
            compare(find(sections[0], "copy").visible, section.available)
            compare(find(sections[0], "json").text, section.text)
        }

        function test_todoDemoAddsAtTheTopAndShuffles() {
            const screen = createTemporaryObject(todoScreen, root)
            waitForRendering(screen)
            const before = screen.model.count
            mouseClick(find(screen, "todoInput"))
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Return)
            compare(screen.model.count, before + 1)
            compare(screen.model.titles()[0], "ab")
            compare(find(screen, "todoInput").text, "")
            mouseClick(find(screen, "shuffleTodos"))
            compare(screen.model.count, before + 1)
            compare(screen.model.titles().slice().sort(), ["Fix the flaky test", "Plan the next sprint", "Review the pull request", "Write the release notes", "ab"])
        }

        function test_modalDemoShowsTheLastResult() {
            const screen = createTemporaryObject(modalScreen, root)
            waitForRendering(screen)
            mouseClick(find(screen, "confirm"))
            compare(Modal.count, 1)
            Modal.pressButton(1)
            compare(screen.lastResult, "Confirm: confirmed")
            mouseClick(find(screen, "customModal"))
            tryVerify(() => find(root.Window.window.contentItem, "demoModal") !== null)
            mouseClick(find(root.Window.window.contentItem, "closeDemoModal"))
            tryCompare(Modal, "count", 0)
            checkTabReachesAll(screen)
        }

        function test_invertedListSendsFromTheComposer() {
            const screen = createTemporaryObject(invertedScreen, root)
            waitForRendering(screen)
            verify(find(screen, "emptyState").visible)
            find(screen, "composer").focusField()
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_I)
            keyClick(Qt.Key_Return)
            compare(screen.list.count, 1)
            verify(!find(screen, "emptyState").visible)
            compare(find(screen, "composer").value, "")
        }

        function test_toolsDemoFilters() {
            const screen = createTemporaryObject(toolsScreen, root)
            waitForRendering(screen)
            const total = screen.shown.length
            verify(total >= 6)
            mouseClick(find(screen, "toolFilter"))
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_S)
            compare(screen.shown.length, 1)
            compare(screen.shown[0].tool.name, "Bash")
        }

        function test_stylesDemoOpensTheAppearanceScreen() {
            const screen = createTemporaryObject(stylesScreen, root, { client: fakeClient })
            compare(find(screen, "themeRow").detail, Theme.id)
            find(screen, "openAppearance").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(navigator.lastRoute, "/settings/appearance")
        }

        function test_tabReachesEveryControlOfTheDemos_data() {
            return ["ListDemoScreen", "InvertedListScreen", "MultiTextInputScreen", "QrTestScreen", "StylesDemoScreen",
                    "DeviceInfoScreen"].map((name) => ({ tag: name, name: name }))
        }
        function test_tabReachesEveryControlOfTheDemos(data) {
            const screen = Qt.createQmlObject("import Tandry.Dev\n" + data.name + " { width: 800; height: 600 }", root, data.name)
            waitForRendering(screen)
            if (tabStops(screen).length > 0)
                checkTabReachesAll(screen)
            discard(screen)
        }

        // Every demo builds on its own, without a client.
        function test_everyDemoBuilds_data() {
            return ["ListDemoScreen", "TypographyScreen", "ColorsScreen", "MessagesDemoScreen", "InvertedListScreen",
                    "ToolsDemoScreen", "ShimmerDemoScreen", "MultiTextInputScreen", "InputStylesScreen",
                    "ModalDemoScreen", "StylesDemoScreen", "QrTestScreen", "TodoDemoScreen", "DeviceInfoScreen",
                    "BuildConstantsScreen", "LogsScreen"].map((name) => ({ tag: name, name: name }))
        }
        function test_everyDemoBuilds(data) {
            const screen = Qt.createQmlObject("import Tandry.Dev\n" + data.name + " { width: 800; height: 600 }", root, data.name)
            verify(screen)
            waitForRendering(screen)
            discard(screen)
        }
    }
}
