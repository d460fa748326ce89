import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Diff

Item {
    id: root
    width: 600
    height: 400

    Component {
        id: diffView
        DiffView {
            width: 560
            oldText: "    let total = compute(alpha);\nkeep\n"
            newText: "    let total = compute(beta);\nkeep\n"
        }
    }

    // Diff views made again whenever the list of changes is replaced, as a tool view list rebuilds its rows.
    Component {
        id: rebuiltViews
        Column {
            property var changes: []
            width: 560
            Repeater {
                model: parent.changes
                DiffView {
                    required property var modelData
                    width: 560
                    height: modelData.height
                    oldText: modelData.old
                    newText: modelData.now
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

    TestCase {
        name: "DiffView"
        when: windowShown

        function test_rowsAndHighlights() {
            const view = createTemporaryObject(diffView, root)
            tryCompare(view.model, "additions", 1)
            compare(view.model.deletions, 1)
            tryVerify(() => findAll(view, "lineContent", []).length === 3)
            const numbers = findAll(view, "lineNumber", []).map(t => t.text)
            compare(numbers, ["  1", "  1", "  2"])
            const marks = findAll(view, "lineMark", []).map(t => t.text)
            compare(marks, [" - ", " + ", "   "])
            const content = findAll(view, "lineContent", [])[0].text
            verify(content.indexOf("····") >= 0, content)
            verify(content.indexOf(">alpha</span>") >= 0, content)
            compare(findAll(view, "hunkHeader", []).length, 0)
            compare(view.height, 60)
        }

        // Line text is shown as text: markup in a file never becomes rich text (nor loads anything).
        function test_markupIsEscaped() {
            const view = createTemporaryObject(diffView, root,
                                               { oldText: "<img src='http://x/a.png'> &amp;\n", newText: "<b>bold</b> &amp;\n" })
            tryVerify(() => findAll(view, "lineContent", []).length === 2)
            const contents = findAll(view, "lineContent", []).map(t => t.text)
            verify(contents[0].indexOf("&lt;img src=&#x27;http://x/a.png&#x27;&gt; &amp;amp;") >= 0 ||
                   contents[0].indexOf("&lt;img src='http://x/a.png'&gt; &amp;amp;") >= 0, contents[0])
            verify(contents[1].indexOf("<b>") < 0, contents[1])
        }

        function test_settingsChooseNumbersAndWrapping() {
            const storage = { settings: { showLineNumbersInToolViews: false, wrapLinesInDiffs: true } }
            const view = createTemporaryObject(diffView, root, { storage: storage })
            compare(view.showLineNumbers, false)
            compare(view.wrapLines, true)
            const plain = createTemporaryObject(diffView, root)
            compare(plain.showLineNumbers, true)
            compare(plain.wrapLines, false)
        }

        function test_wrappedLinesGrow() {
            const longText = "x".repeat(400)
            const view = createTemporaryObject(diffView, root, { oldText: longText + "\n", newText: longText + "y\n" })
            tryVerify(() => findAll(view, "lineContent", []).length === 2)
            compare(view.height, 40)
            view.wrapLines = true
            tryVerify(() => view.height > 80)
        }

        // Large texts are compared off the event loop; the newest texts win.
        function test_largeTextsAreDiffedInTheBackground() {
            let before = ""
            for (let n = 0; n < 12000; ++n)
                before += "line number " + n + " of a large file\n"
            const after = before.replace("line number 5000 of", "line number 5000 in")
            const view = createTemporaryObject(diffView, root, { oldText: "", newText: "", height: 300 })
            tryCompare(view.model, "hunkCount", 0)
            view.oldText = before
            view.newText = after
            tryCompare(view.model, "hunkCount", 1, 10000)
            compare(view.model.additions, 1)
            compare(view.model.deletions, 1)
            compare(view.model.rowCount(), 8) // three lines of context on each side of the pair
        }

        // A diff as tall as its rows makes only those its window shows, wherever it is scrolled.
        function test_hugeDiffMakesOnlyTheRowsInView() {
            let text = ""
            for (let n = 1; n <= 5000; ++n)
                text += "added line " + n + "\n"
            const view = createTemporaryObject(diffView, root, { oldText: "", newText: text })
            tryCompare(view.model, "additions", 5000, 10000)
            tryCompare(view, "height", 5000 * 20)
            waitForRendering(view)
            const shown = findAll(view, "lineContent", []).length
            verify(shown > 0 && shown < 150, "rows made: " + shown)
            // Scrolled to the middle by whatever holds it: the rows there appear, still a bounded number.
            view.y = -50000
            tryVerify(() => findAll(view, "lineNumber", []).some(t => t.text === "2510"))
            tryVerify(() => !findAll(view, "lineNumber", []).some(t => t.text === "  1"))
            verify(findAll(view, "lineContent", []).length < 150)
        }

        // Views dropped and made again while their own updates are still queued (their texts, height and
        // rows settle after the change that asked for it) go without touching what is gone.
        function test_rebuiltWhileUpdatesArePending() {
            const column = createTemporaryObject(rebuiltViews, root)
            const changes = (round) => {
                const list = []
                for (let n = 0; n < 6; ++n)
                    list.push({ old: "line " + round + "\nkeep " + n + "\n", now: "line " + (round + 1) + "\nkeep " + n + "\n",
                                height: 20 + 10 * ((round + n) % 5) })
                return list
            }
            for (let round = 0; round < 30; ++round) {
                column.changes = changes(round)
                if (round % 3 === 0)
                    wait(0)
            }
            tryVerify(() => findAll(column, "diffLine", []).length > 0, 10000)
            for (let round = 0; round < 20; ++round) {
                const view = createTemporaryObject(diffView, root, { height: 10 + round })
                view.oldText = "a\n" + round
                view.height = 30 + round
                view.destroy()
                if (round % 2 === 0)
                    wait(0)
            }
            column.changes = []
            wait(50)
            column.changes = changes(99)
            const views = () => { const all = []; for (let i = 0; i < column.children.length; ++i)
                                     if (column.children[i].model && column.children[i].model.additions !== undefined)
                                         all.push(column.children[i]); return all }
            tryVerify(() => views().length === 6 && views().every(v => v.model.additions === 1), 10000)
        }

        function test_headersBetweenHunks() {
            let before = "", after = ""
            for (let n = 1; n <= 30; ++n) {
                before += "line " + n + "\n"
                after += (n === 2 || n === 25 ? "other " : "line ") + n + "\n"
            }
            const view = createTemporaryObject(diffView, root, { oldText: before, newText: after, height: 2000 })
            tryCompare(view.model, "hunkCount", 2)
            tryVerify(() => findAll(view, "hunkHeader", []).length === 1)
        }
    }
}
