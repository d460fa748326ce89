import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Tools

// The full tool screen over the fixture's store: the tool's title and state on top, its full view, plain text
// for a text message, and going back once the message goes away.
Item {
    id: root
    width: 900
    height: 800

    Component {
        id: screenComponent
        MessageScreen { anchors.fill: parent; client: fixture }
    }

    // The frame's header as it shows a screen's title and right-hand parts.
    Component {
        id: headerComponent
        Header {
            property var screen: null
            width: root.width
            canGoBack: true
            title: "Message"
            titleItem: Loader {
                width: parent ? parent.width : 0
                visible: item !== null
                sourceComponent: screen ? screen.headerTitle : null
            }
            headerRight: screen ? screen.headerRight : null
        }
    }

    TestCase {
        name: "MessageScreen"
        when: windowShown

        // ToolBody's `children` are the sub-agent's messages: its drawn content is its view.
        function kidsOf(item) {
            if (item.handled !== undefined && item.viewName !== undefined)
                return item.view ? [item.view] : []
            return item.children
        }

        function headerOf(screen) {
            return createTemporaryObject(headerComponent, root, { screen: screen })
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

        function test_toolCallWithItsOwnFullView() {
            const id = fixture.addToolCall("s-bash", "Bash", { command: "make check" },
                                           { stdout: "all good", stderr: "" })
            const screen = createTemporaryObject(screenComponent, root, { routeParams: { id: "s-bash", messageId: id } })
            tryVerify(() => screen.model.found)
            compare(screen.title, "Terminal")
            compare(findNamed(headerOf(screen), "toolTitle").text, "Terminal")
            compare(findNamed(headerOf(screen), "toolSubtitle").text, "make check")
            compare(findNamed(headerOf(screen), "statusIndicator").mark, "tick")
            tryVerify(() => findNamed(screen, "commandView") !== null)
            compare(findNamed(screen, "stdoutText").text, "all good")
        }

        function test_genericFullViewForOtherTools() {
            const id = fixture.addToolCall("s-read", "Read", { file_path: "/home/me/repo/a.txt" }, "file text")
            const screen = createTemporaryObject(screenComponent, root, { routeParams: { id: "s-read", messageId: id } })
            tryVerify(() => screen.model.found && screen.bodyReady)
            const generic = findNamed(screen, "toolFullView")
            verify(generic && generic.visible)
            verify(findNamed(generic, "fullSection-input") !== null)
            verify(findNamed(generic, "fullSection-output") !== null)
            compare(findNamed(findNamed(generic, "fullSection-output"), "codeText").text, "file text")
        }

        function test_keyboardScrollsALongMessage() {
            let lines = ""
            for (let i = 0; i < 200; ++i)
                lines += "line " + i + "\n"
            const id = fixture.addToolCall("s-long", "Read", { file_path: "/home/me/repo/long.txt" }, lines)
            const screen = createTemporaryObject(screenComponent, root, { routeParams: { id: "s-long", messageId: id } })
            tryVerify(() => screen.model.found && screen.bodyReady)
            const scroller = findNamed(screen, "scroller")
            tryVerify(() => scroller.contentHeight > scroller.height)
            scroller.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(scroller.contentY, 40)
            keyClick(Qt.Key_End)
            compare(scroller.contentY, scroller.contentHeight - scroller.height)
            keyClick(Qt.Key_Home)
            compare(scroller.contentY, 0)
        }

        function test_hugeOutputShowsItsFirstLines() {
            let lines = []
            for (let i = 1; i <= 2500; ++i)
                lines.push("row " + i)
            const id = fixture.addToolCall("s-huge", "Bash", { command: "seq" }, lines.join("\n"))
            const screen = createTemporaryObject(screenComponent, root, { routeParams: { id: "s-huge", messageId: id } })
            tryVerify(() => findNamed(screen, "stdoutText") !== null)
            const out = findNamed(screen, "stdoutText")
            tryVerify(() => out.text.endsWith("row 2000"), 2000, out.text.slice(-40))
            const more = findNamed(screen, "showAllOutput")
            tryVerify(() => more.visible)
            compare(more.text, "Show 500 more lines")
            // Far below the fold: reached by keyboard.
            more.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(out.text.endsWith("row 2500"))
            verify(!more.visible)
        }

        function test_hugeErrorAndLongCommandStayBounded() {
            let lines = []
            for (let i = 1; i <= 2500; ++i)
                lines.push("line " + i)
            const script = "cat > notes.txt <<'EOF'\n" + lines.join("\n") + "\nEOF"
            const id = fixture.addToolCall("s-heredoc", "Bash", { command: script }, "fatal: " + lines.join("\n"), true)
            const screen = createTemporaryObject(screenComponent, root, { routeParams: { id: "s-heredoc", messageId: id } })
            tryVerify(() => screen.model.found && screen.bodyReady)
            // The header keeps one line of the command, however many it has, and its usual height.
            const header = headerOf(screen)
            compare(header.height, Typography.headerHeight)
            const subtitle = findNamed(header, "toolSubtitle")
            compare(subtitle.lineCount, 1)
            verify(subtitle.truncated)
            const title = findNamed(header, "toolTitle")
            verify(title.mapToItem(header, 0, 0).y >= 0)
            verify(subtitle.mapToItem(header, 0, subtitle.height).y <= header.height)
            // The error shows its first lines until the rest is asked for.
            tryVerify(() => findNamed(screen, "errorText") !== null)
            const error = findNamed(screen, "errorText")
            verify(error.text.endsWith("line 2000"), error.text.slice(-40))
            const more = findNamed(screen, "showAllOutput")
            verify(more.visible)
            more.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(error.text.endsWith("line 2500"))
            // The error of a tool without a view of its own is cut the same way.
            const other = fixture.addToolCall("s-grep-error", "Grep", { pattern: "x" }, lines.join("\n"), true)
            const generic = createTemporaryObject(screenComponent, root, { routeParams: { id: "s-grep-error", messageId: other } })
            tryVerify(() => generic.model.found && generic.bodyReady)
            const box = findNamed(findNamed(generic, "fullSection-error"), "errorText")
            verify(box.text.endsWith("line 2000"), box.text.slice(-40))
            const moreError = findNamed(findNamed(generic, "fullSection-error"), "showAllError")
            compare(moreError.text, "Show 500 more lines")
            moreError.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(box.text.endsWith("line 2500"))
        }

        function test_runningCallShowsSpinner() {
            const id = fixture.addToolCall("s-run", "Grep", { pattern: "TODO" })
            const screen = createTemporaryObject(screenComponent, root, { routeParams: { id: "s-run", messageId: id } })
            tryVerify(() => screen.model.found)
            compare(findNamed(headerOf(screen), "statusIndicator").mark, "spinner")
            verify(findNamed(headerOf(screen), "statusSpinner").visible)
        }

        Component { id: indicatorComponent; ToolStatusIndicator {} }

        // Waiting for consent is a pulsing dot in the attention colour, never the running spinner.
        function test_waitingCallShowsAttentionDot() {
            const indicator = createTemporaryObject(indicatorComponent, root, { mark: "waiting" })
            const dot = findNamed(indicator, "statusWaiting")
            verify(dot.visible)
            verify(Qt.colorEqual(dot.color, "#FF9500"))
            verify(!findNamed(indicator, "statusSpinner").visible)
            indicator.mark = "spinner"
            verify(!dot.visible)
            verify(findNamed(indicator, "statusSpinner").visible)
        }

        function test_textMessageIsPlain() {
            const id = fixture.addAgentText("s-text", "**not bold** here")
            const screen = createTemporaryObject(screenComponent, root, { routeParams: { id: "s-text", messageId: id } })
            tryVerify(() => screen.model.found && screen.bodyReady)
            compare(findNamed(screen, "plainText").text, "**not bold** here")
            // The frame's own "Message" stays.
            verify(screen.headerTitle === null && screen.headerRight === null)
            const header = headerOf(screen)
            verify(findNamed(header, "toolTitle") === null)
            verify(header.titleElementShown === false)
        }

        function test_goesBackWhenTheMessageDisappears() {
            const id = fixture.addToolCall("s-gone", "Edit", { file_path: "/a", old_string: "a", new_string: "b" })
            fixture.navigator.setCurrentPath("/session/s-gone/message/" + id)
            const before = fixture.navigator.backCount
            const screen = createTemporaryObject(screenComponent, root, { routeParams: { id: "s-gone", messageId: id } })
            const closed = createTemporaryObject(spyComponent, root, { target: screen, signalName: "closed" })
            tryVerify(() => screen.model.found)
            compare(closed.count, 0)
            fixture.removeSession("s-gone")
            compare(closed.count, 1)
            compare(fixture.navigator.backCount, before + 1)
        }

        function test_goesBackWhenLoadedWithoutTheMessage() {
            fixture.addAgentText("s-missing", "hello")
            fixture.navigator.setCurrentPath("/session/s-missing/message/nope")
            const before = fixture.navigator.backCount
            const screen = createTemporaryObject(screenComponent, root, { routeParams: { id: "s-missing", messageId: "nope" } })
            compare(screen.model.gone, true)
            compare(fixture.navigator.backCount, before + 1)
        }

        function test_waitsWhileTheSessionIsNotLoaded() {
            fixture.navigator.setCurrentPath("/session/s-none/message/x")
            const before = fixture.navigator.backCount
            const screen = createTemporaryObject(screenComponent, root, { routeParams: { id: "s-none", messageId: "x" } })
            wait(30)
            verify(findNamed(screen, "loading").visible)
            compare(fixture.navigator.backCount, before)
        }
    }

    Component { id: spyComponent; SignalSpy {} }
}
