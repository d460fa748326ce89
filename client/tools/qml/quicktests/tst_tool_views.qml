import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Tools

// Every tool case of tool_cases.json drawn by ToolBody: whether it is handled, by which view, and the texts and
// diffs the view shows.
Item {
    id: root
    width: 720
    height: 900

    Component {
        id: bodyComponent
        ToolBody { width: 640; client: fixture }
    }

    TestCase {
        name: "ToolViews"
        when: windowShown

        // ToolBody's `children` are the sub-agent's messages: its drawn content is its view.
        function kidsOf(item) {
            if (item.handled !== undefined && item.viewName !== undefined)
                return item.view ? [item.view] : []
            return item.children
        }

        // Every piece of text drawn under an item, rich text stripped of its tags.
        function texts(item, out) {
            if (!item)
                return out
            if (item.visible === false)
                return out
            // Plain text is what it says; markup is read without its tags.
            if (item.text !== undefined && typeof item.text === "string" && item.textFormat === Text.PlainText)
                out.push(item.text)
            else if (item.text !== undefined && typeof item.text === "string")
                out.push(item.text.replace(/<[^>]*>/g, "").replace(/&nbsp;/g, " ").replace(/&lt;/g, "<")
                         .replace(/&gt;/g, ">").replace(/&amp;/g, "&").replace(/&#39;/g, "'").replace(/&quot;/g, "\""))
            const kids = kidsOf(item)
            for (let i = 0; i < kids.length; ++i)
                texts(kids[i], out)
            return out
        }
        function diffs(item, out) {
            if (!item)
                return out
            if (item.objectName === "toolDiff")
                out.push(item)
            const kids = kidsOf(item)
            for (let i = 0; i < kids.length; ++i)
                diffs(kids[i], out)
            return out
        }

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const kids = kidsOf(item)
            for (let i = 0; i < kids.length; ++i) {
                const found = findNamed(kids[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_hugeWriteShowsItsFirstLines() {
            let lines = []
            for (let i = 1; i <= 2500; ++i)
                lines.push("const value" + i + " = " + i + ";")
            const body = createTemporaryObject(bodyComponent, root, {
                tool: { name: "Write", state: "completed", input: { file_path: "/a.ts", content: lines.join("\n") },
                        createdAt: 1 } })
            const diff = diffs(body, [])[0]
            verify(diff.newText.endsWith("const value2000 = 2000;"), diff.newText.slice(-40))
            const more = findNamed(body, "showAllDiff")
            verify(more.visible)
            compare(more.text, "Show 500 more lines")
            more.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(diff.newText.endsWith("const value2500 = 2500;"))
            verify(!more.visible)
        }

        // Every diff shows its first 2,000 lines until the rest is asked for, a multi-edit's in the card and in
        // the full view alike.
        function test_hugeMultiEditShowsItsFirstLines_data() {
            return [{ tag: "card", fullView: false }, { tag: "full view", fullView: true }]
        }
        function test_hugeMultiEditShowsItsFirstLines(data) {
            let lines = []
            for (let i = 1; i <= 2500; ++i)
                lines.push("let v" + i + " = " + i + ";")
            const body = createTemporaryObject(bodyComponent, root, {
                fullView: data.fullView,
                tool: { name: "MultiEdit", state: "completed", createdAt: 1,
                        input: { file_path: "/a.ts", edits: [{ old_string: "x", new_string: "y" },
                                                             { old_string: "", new_string: lines.join("\n") }] } } })
            const diff = diffs(body, [])[1]
            verify(diff.newText.endsWith("let v2000 = 2000;"), diff.newText.slice(-40))
            const more = findNamed(diff.parent, "showAllDiff")
            verify(more.visible)
            compare(more.text, "Show 500 more lines")
            more.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(diff.newText.endsWith("let v2500 = 2500;"))
            verify(!more.visible)
        }

        function test_eachCase_data() {
            return fixture.cases().map(c => ({ tag: c.name, entry: c }))
        }
        function test_eachCase(data) {
            const c = data.entry
            const body = createTemporaryObject(bodyComponent, root, {
                tool: c.tool, children: c.children || [], metadata: c.metadata || null, fullView: c.fullView
            })
            verify(body)
            compare(body.handled, c.expect.handled)
            if (!c.expect.handled) {
                compare(body.view, null)
                compare(body.implicitHeight, 0)
                return
            }
            compare(body.viewName, c.expect.view)
            tryVerify(() => body.view !== null && body.implicitHeight > 0)
            wait(20)
            const drawn = texts(body, []).join("\n")
            for (const text of (c.expect.texts || []))
                verify(drawn.indexOf(text) >= 0, "missing \"" + text + "\" in:\n" + drawn)
            for (const text of (c.expect.absent || []))
                verify(drawn.indexOf(text) < 0, "unexpected \"" + text + "\"")
            const found = diffs(body, [])
            if (c.expect.diffCount !== undefined)
                compare(found.length, c.expect.diffCount)
            if (c.expect.newContains !== undefined) {
                verify(found.length > 0, "no diff")
                verify(found.some(d => d.newText.indexOf(c.expect.newContains) >= 0), "no diff shows " + c.expect.newContains)
                tryVerify(() => found[0].model.rowCount() > 0)
            }
            if (c.expect.oldText !== undefined)
                compare(found[0].oldText, c.expect.oldText)
        }

        function test_settingsReachTheDiffs() {
            const c = fixture.caseNamed("edit")
            const body = createTemporaryObject(bodyComponent, root, { tool: c.tool, fullView: false })
            tryVerify(() => body.view !== null)
            let diff = diffs(body, [])[0]
            compare(diff.showLineNumbers, false)
            fixture.storage.setSetting("showLineNumbersInToolViews", true)
            fixture.storage.setSetting("wrapLinesInDiffs", true)
            compare(diff.showLineNumbers, true)
            compare(diff.showPlusMinusSymbols, true)
            compare(diff.wrapLines, true)
            fixture.storage.setSetting("showLineNumbersInToolViews", false)
            fixture.storage.setSetting("wrapLinesInDiffs", false)
            // The full view numbers its lines whatever the setting says.
            const full = createTemporaryObject(bodyComponent, root, { tool: c.tool, fullView: true })
            tryVerify(() => full.view !== null)
            diff = diffs(full, [])[0]
            compare(diff.showLineNumbers, true)
        }

        function test_toolChangesSwitchTheView() {
            const body = createTemporaryObject(bodyComponent, root, { tool: fixture.caseNamed("write").tool })
            compare(body.viewName, "WriteView")
            body.tool = fixture.caseNamed("read-card").tool
            compare(body.handled, false)
            compare(body.view, null)
            body.tool = null
            compare(body.handled, false)
        }
    }
}
