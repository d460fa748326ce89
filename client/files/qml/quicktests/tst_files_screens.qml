import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Files

Item {
    id: root
    width: 900
    height: 700

    Component { id: filesScreen; FilesScreen { anchors.fill: parent } }
    Component { id: fileScreen; FileScreen { anchors.fill: parent } }
    // Back as the window's frame hears it: its shortcut, or the key itself, passed up unused by a focused
    // control that claimed it. The screen must leave it to one of the two.
    Component {
        id: frameStandIn
        Item {
            id: standIn
            property int heard: 0
            anchors.fill: parent
            Shortcut { sequences: [StandardKey.Back]; context: Qt.WindowShortcut; onActivated: ++standIn.heard }
            Keys.onPressed: (event) => {
                if (event.matches(StandardKey.Back)) {
                    ++standIn.heard
                    event.accepted = true
                }
            }
        }
    }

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
        name: "FilesScreens"
        when: windowShown

        function initTestCase() {
            if (!fixture.available)
                skip("the stand-in server is not running")
        }

        function openFiles(id) {
            return createTemporaryObject(filesScreen, root, { client: fixture, routeParams: { id: id } })
        }
        function openFile(path, parentItem) {
            const screen = createTemporaryObject(fileScreen, parentItem || root,
                                                 { client: fixture, routeParams: { id: fixture.sessionId, path: fixture.pathParameter(path) } })
            tryCompare(screen.model, "loading", false, 20000)
            return screen
        }

        function test_changesThenSearchThenOpen() {
            const screen = openFiles(fixture.sessionId)
            tryCompare(screen.model, "state", "changes", 20000)
            compare(find(screen, "branchText").text, "main")
            compare(find(screen, "summaryText").text, "3 staged • 5 unstaged")
            tryVerify(() => findAll(screen, "heading", []).length === 2)
            const headings = findAll(screen, "heading", []).map(h => h.text)
            compare(headings, ["Staged Changes (3)", "Unstaged Changes (5)"])
            const marks = findAll(screen, "statusMark", [])
            verify(marks.length >= 8)

            const field = find(screen, "searchField")
            field.forceActiveFocus()
            keyClick(Qt.Key_P); keyClick(Qt.Key_A); keyClick(Qt.Key_R)
            tryCompare(screen.model, "state", "results", 20000)
            tryVerify(() => findAll(screen, "heading", []).length === 1)
            verify(findAll(screen, "heading", [])[0].text.startsWith("Search Results ("))
            const rows = findAll(screen, "fileRow", [])
            const parser = rows.filter(r => r.rowTitle === "parser.ts")[0]
            verify(parser !== undefined)
            mouseClick(parser)
            compare(fixture.navigator.lastRoute,
                    "/session/" + fixture.sessionId + "/file?path=" + encodeURIComponent(fixture.pathParameter("src/parser.ts")))
            // From the search field into the list with the keyboard; Enter opens the row.
            keyClick(Qt.Key_Down)
            const list = find(screen, "filesList")
            verify(list.activeFocus)
            compare(screen.model.rowKind(list.currentIndex), "result")
            keyClick(Qt.Key_Return)
            verify(fixture.navigator.lastRoute.indexOf("/file?path=") > 0)
            keyClick(Qt.Key_Up)
            verify(field.activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(screen.model, "state", "changes")
        }

        function test_outsideGit() {
            const screen = openFiles(fixture.plainSessionId)
            tryCompare(screen.model, "state", "notRepo", 20000)
            verify(find(screen, "notRepoNotice").visible)
            verify(!find(screen, "statusPanel").visible)
        }

        function test_diffAndFileToggle() {
            const screen = openFile("src/parser.ts")
            compare(screen.model.mode, "diff")
            verify(find(screen, "modeToggles").visible)
            verify(find(screen, "diffList").visible)
            compare(find(screen, "pathText").text, "src/parser.ts")
            mouseClick(find(screen, "toggle-file"))
            compare(screen.model.mode, "file")
            verify(find(screen, "fileView").visible)
            verify(find(screen, "fileText").text.indexOf("options: ParseOptions") > 0)
        }

        // Each diff line shows the number its hunk gives it, and every row is as wide as the widest line:
        // scrolled sideways to the long line's end, the short lines' colours still reach the view's edge.
        function test_diffLinesNumberedAndAsWideAsTheWidest() {
            const screen = openFile("src/parser.ts")
            const list = find(screen, "diffList")
            verify(list.visible)
            tryVerify(() => findAll(screen, "diffRow", []).length > 6)
            const row = text => findAll(screen, "diffRow", []).filter(r => r.modelData.text.startsWith(text))[0]
            const number = r => find(r, "lineNumber")
            verify(number(row("-export function parse(")) !== undefined, "the rows carry their numbers")
            verify(number(row("-export function parse(")).visible)
            compare(number(row("-export function parse(")).text, "  1")
            compare(number(row("+// Options:")).text, "  1")
            compare(number(row("+export function parse(")).text, "  2")
            compare(number(row("   const tokens")).text, "  2")
            compare(number(row("@@")).text, "")

            verify(list.contentWidth > list.width + 100, "the long line scrolls sideways")
            list.contentX = list.contentWidth - list.width
            waitForRendering(list)
            for (const kind of ["added", "removed", "context"]) {
                const rows = findAll(screen, "diffRow", []).filter(r => r.kind === kind)
                verify(rows.length > 0, kind)
                const narrow = rows.reduce((a, b) => a.modelData.text.length <= b.modelData.text.length ? a : b)
                const right = narrow.mapToItem(list, narrow.width, 0).x
                verify(right >= list.width - 0.5, kind + " row ends at " + right + " of " + list.width)
            }
        }

        // Alt+Left goes back from the file as from every screen, wherever the keyboard is on it: a line of the
        // diff, a toggle, or the file's text after a selection made in it.
        function test_backKeyLeavesTheFile_data() {
            return [{ tag: "diff line", mode: "diff", target: "diffList" },
                    { tag: "toggle", mode: "diff", target: "toggle-file" },
                    { tag: "file text", mode: "file", target: "fileText" }]
        }
        function test_backKeyLeavesTheFile(data) {
            const back = createTemporaryObject(frameStandIn, root)
            const screen = openFile("src/parser.ts", back)
            screen.model.mode = data.mode
            const target = find(screen, data.target)
            verify(target && target.visible)
            if (data.target === "toggle-file")
                target.forceActiveFocus()
            else
                mouseDrag(target, 4, 6, 60, 0) // a selection in the text, or a press on a line
            if (data.target === "fileText") {
                verify(target.activeFocus)
                verify(target.selectedText.length > 0)
            }
            keyClick(Qt.Key_Left, Qt.AltModifier)
            compare(back.heard, 1)
        }

        // A file of 50,000 lines is laid out and coloured piece by piece, only where it is shown.
        function test_longFileMadeOnlyWhereShown() {
            const screen = openFile("generated/table.ts")
            compare(screen.model.mode, "file")
            const view = find(screen, "fileView")
            verify(view.visible)
            compare(view.count, 250)
            const pieces = () => findAll(screen, "fileText", [])
            verify(pieces().length <= 3, "pieces made: " + pieces().length)
            verify(pieces()[0].text.startsWith("export const entry1 = "))
            view.positionViewAtEnd()
            tryVerify(() => pieces().some(p => p.text.endsWith("export const entry50000 = { id: 50000, name: \"row 50000\" };")))
            verify(pieces().length <= 3)
        }

        function test_binaryEmptyAndNonLatin() {
            const binary = openFile("assets/data.bin")
            verify(find(binary, "binaryView").visible)
            const empty = openFile("empty.txt")
            verify(!find(empty, "modeToggles").visible)
            const note = find(empty, "emptyNote")
            verify(note.visible)
            compare(note.text, "File is empty")
            const notes = openFile("docs/заметки.md")
            compare(find(notes, "pathText").text, "docs/заметки.md")
            compare(notes.model.mode, "diff")
        }

        function test_readFailureShowsTheError() {
            Modal.mounted = true
            const screen = openFile("no/such.txt")
            verify(find(screen, "errorView").visible)
            compare(screen.model.error, "File not found")
            compare(Modal.count, 1)
            compare(Modal.top.title, "Error")
            compare(Modal.top.message, "File not found")
            Modal.hideAll()
            Modal.mounted = false
        }
    }
}
