import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Dev

Item {
    id: root
    width: 800
    height: 600

    Component { id: testsScreen; TestsScreen { anchors.fill: parent } }
    Component { id: indexScreen; DevToolsScreen { anchors.fill: parent } }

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

    TestCase {
        name: "TestsScreen"
        when: windowShown

        function test_theIndexWithoutAConnection() {
            const screen = createTemporaryObject(indexScreen, root)
            compare(screen.model.socketSubtitle, "No connection info")
            verify(find(screen, "demo:/dev/tests"))
        }

        function test_runningAllShowsTheTotalsWhileTheWindowStaysLive() {
            const screen = createTemporaryObject(testsScreen, root)
            compare(screen.model.total, 0)
            verify(!find(screen, "summary").visible)
            find(screen, "runAll").pressed()
            verify(screen.model.running)
            tryCompare(screen.model, "running", false, 20000)
            compare(screen.model.total, 47)
            compare(screen.model.failed, 0)
            verify(find(screen, "summary").visible)
            verify(screen.model.resultsText.indexOf("hmac_sha512 Results") === 0)
        }

        // A suite's mark: a grey circle before it runs, a green check once every test passed.
        function test_suiteMarksInColour() {
            const screen = createTemporaryObject(testsScreen, root)
            // The rows are made anew as the results change: each look finds the row again.
            const row = () => find(screen, "suite:hmac_sha512")
            const mark = () => find(row(), "suiteMark")
            compare(mark().name, "ionicons/ellipse-outline")
            verify(Qt.colorEqual(mark().color, "#8E8E93"))
            row().pressed()
            tryCompare(screen.model, "running", false, 20000)
            tryCompare(mark(), "name", "ionicons/checkmark-circle")
            verify(Qt.colorEqual(mark().color, "#34C759"), mark().color)
            compare(screen.model.suites.find((suite) => suite.name === "hmac_sha512").state, "passed")
        }
    }
}
