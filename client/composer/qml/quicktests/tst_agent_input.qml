import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Composer

// The composer by keyboard: typing and sending, suggestions picked with the arrows, Shift+Tab and Ctrl+M,
// Enter against Shift+Enter, and abort with Escape.
Item {
    id: window
    width: 900
    height: 600

    property var sent: []
    property var permissionChanges: []
    property var modelChanges: []
    property int aborts: 0

    Component {
        id: composerComponent
        AgentInput {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: implicitHeight
            sync: fixture.sync
            sessionId: fixture.sessionId
            placeholder: "Type a message ..."
            canChangePermissionMode: true
            canChangeModelMode: true
            canAbort: true
            onChangeText: (text) => value = text
            onSend: window.sent.push(value)
            onPermissionModeChange: (mode) => { window.permissionChanges.push(mode); permissionMode = mode }
            onModelModeChange: (mode) => { window.modelChanges.push(mode); modelMode = mode }
            onAbort: window.aborts += 1
        }
    }

    Component {
        id: loaderComponent
        Loader {
            id: loader
            width: 600
            height: 200
            source: "qrc:/qt/qml/Tandry/Composer/AgentInput.qml"
            onLoaded: item.canAttachImages = true
            Connections {
                target: loader.item
                function onAttachPress() {}
            }
        }
    }

    TestCase {
        name: "AgentInput"
        when: windowShown

        property var composer: null

        function init() {
            verify(fixture.available, "the stand-in server is running")
            window.sent = []
            window.permissionChanges = []
            window.modelChanges = []
            window.aborts = 0
            composer = createTemporaryObject(composerComponent, window)
            verify(composer)
            composer.focusInput()
            tryVerify(() => findChild(composer, "composerField").textArea.activeFocus)
        }

        function type(text) {
            for (const c of text)
                keyClick(c)
        }

        function test_typeAndSend() {
            type("hello")
            compare(composer.value, "hello")
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            compare(window.sent.length, 0)
            compare(composer.text, "hello\n")
            type("there")
            keyClick(Qt.Key_Return)
            compare(window.sent, ["hello\nthere"])
        }

        function test_enterOnBlankIsANewLine() {
            type("  ")
            keyClick(Qt.Key_Return)
            compare(window.sent.length, 0)
            compare(composer.text, "  \n")
        }

        function test_commandPickedWithTheArrows() {
            type("/")
            tryCompare(composer, "suggestionCount", 5)
            compare(composer.selectedSuggestion, 0)
            const panel = findChild(composer, "suggestionPanel")
            verify(panel.visible)
            keyClick(Qt.Key_Down)
            compare(composer.selectedSuggestion, 1)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            compare(composer.selectedSuggestion, 4) // wrapped to the last: the borrowed command
            keyClick(Qt.Key_Return)
            compare(composer.text, "/deploy-preview ")
            compare(window.sent.length, 0)
            tryCompare(composer, "suggestionCount", 0)
            keyClick(Qt.Key_Return)
            compare(window.sent, ["/deploy-preview "])
        }

        function test_ignoredCommandsNeverShow() {
            type("/de")
            tryVerify(() => composer.suggestionCount > 0)
            const titles = []
            for (let i = 0; i < composer.suggestionCount; ++i)
                titles.push(composer.suggestions.row(i).title)
            verify(titles.indexOf("deploy-preview") >= 0, titles)
            verify(titles.indexOf("debug") >= 0, titles)
            type("l")
            wait(200)
            for (let i = 0; i < composer.suggestionCount; ++i)
                verify(["help", "model", "review"].indexOf(composer.suggestions.row(i).title) < 0)
        }

        function test_fileMentionCompletesAFolder() {
            type("see @src/comp")
            tryVerify(() => composer.suggestionCount > 0, 10000)
            let folder = -1
            for (let i = 0; i < composer.suggestionCount; ++i)
                if (composer.suggestions.row(i).isFolder)
                    folder = i
            verify(folder >= 0, "the folder is among the suggestions")
            for (let i = 0; i < folder; ++i)
                keyClick(Qt.Key_Down)
            compare(composer.selectedSuggestion, folder)
            keyClick(Qt.Key_Tab)
            compare(composer.text, "see @src/components/ ")
            compare(findChild(composer, "composerField").textArea.cursorPosition, composer.text.length)
        }

        function test_escapeOverTheListDoesNotAbort() {
            composer.showAbortButton = true
            type("/c")
            tryVerify(() => composer.suggestionCount > 0)
            keyClick(Qt.Key_Escape)
            compare(window.aborts, 0)
            verify(composer.suggestionCount > 0)
        }

        function test_escapeAbortsWithAMinimumSpinner() {
            composer.showAbortButton = true
            // Timed from before the key, so that a slow machine can only lengthen what is measured.
            const started = Date.now()
            keyClick(Qt.Key_Escape)
            compare(window.aborts, 1)
            verify(composer.aborting)
            composer.abortFinished(true)
            keyClick(Qt.Key_Escape) // ignored while the abort runs
            compare(window.aborts, 1)
            tryCompare(composer, "aborting", false, 2000)
            verify(Date.now() - started >= 300, "the spinner shows for at least 300 ms")
        }

        function test_failedAbortShakes() {
            composer.showAbortButton = true
            const button = findChild(composer, "abortButton")
            verify(button.visible)
            mouseClick(button)
            compare(window.aborts, 1)
            composer.abortFinished(false)
            tryCompare(composer, "aborting", false, 1000)
            tryVerify(() => button.transform[0].x !== 0, 500)
            tryCompare(button.transform[0], "x", 0, 1000)
        }

        function test_escapeWithoutAbortButtonDoesNothing() {
            keyClick(Qt.Key_Escape)
            compare(window.aborts, 0)
        }

        // The button stays while Escape may not abort (the agent idle, a request pending); pressed, it aborts.
        function test_abortButtonShownWhileEscapeMayNotAbort() {
            composer.showAbortButton = false
            const button = findChild(composer, "abortButton")
            verify(button.visible)
            keyClick(Qt.Key_Escape)
            compare(window.aborts, 0)
            mouseClick(button)
            compare(window.aborts, 1)
            composer.abortFinished(true)
            tryCompare(composer, "aborting", false, 2000)
        }

        function test_shiftTabCyclesPermissions() {
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(window.permissionChanges, ["acceptEdits", "plan"])
            compare(findChild(composer, "permissionBadge").text, "Plan Mode")
            composer.metadata = { flavor: "codex" }
            composer.permissionMode = "yolo"
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(window.permissionChanges[2], "default")
        }

        function test_ctrlMCyclesModels() {
            composer.metadata = { flavor: "codex" }
            composer.modelMode = "gpt-5-high"
            keyClick(Qt.Key_M, Qt.ControlModifier)
            compare(window.modelChanges, ["gpt-5-codex-high"])
            compare(composer.text, "")
            composer.metadata = { flavor: "ccr" }
            keyClick(Qt.Key_M, Qt.ControlModifier)
            compare(window.modelChanges.length, 1)
            compare(composer.text, "")
        }

        function test_contextWarning() {
            composer.usageData = { contextSize: 190000 }
            composer.modelMode = "haiku"
            const warning = findChild(composer, "contextWarning")
            verify(warning.visible)
            compare(warning.text, "5% left")
            composer.modelMode = "sonnet"
            composer.usageData = { contextSize: 150000 }
            verify(!warning.visible)
            composer.alwaysShowContextSize = true
            compare(warning.text, "85% left")
        }

        function test_settingsPanelChoices() {
            const button = findChild(composer, "settingsButton")
            verify(button.visible)
            waitForRendering(composer) // the action row laid out: the abort button beside, not over, it
            mouseClick(button)
            tryVerify(() => composer.settingsOpen)
            const panel = findChild(composer, "settingsPanel").contentItem
            const plan = findChild(panel, "permission-plan")
            verify(plan)
            verify(!plan.marked)
            mouseClick(plan)
            compare(window.permissionChanges, ["plan"])
            verify(plan.marked)
            verify(composer.settingsOpen) // a choice does not close the panel
            const flick = panel.contentItem // the panel scrolls: bring the model rows into view
            flick.contentY = flick.contentHeight - flick.height
            wait(50)
            mouseClick(findChild(panel, "model-haiku"))
            compare(window.modelChanges, ["haiku"])
            composer.metadata = { flavor: "ccr" }
            verify(findChild(panel, "modelNote").visible)
            verify(!findChild(panel, "model-default"))
            mouseClick(button)
            tryVerify(() => !composer.settingsOpen)
        }

        // Tab leaves the field for the buttons; Space presses them and picks a row of the settings panel.
        function test_keyboardReachesTheSettings() {
            type("hi")
            keyClick(Qt.Key_Tab)
            compare(composer.text, "hi")
            const button = findChild(composer, "settingsButton")
            tryVerify(() => button.activeFocus)
            keyClick(Qt.Key_Space)
            tryVerify(() => composer.settingsOpen)
            const panel = findChild(composer, "settingsPanel").contentItem
            const plan = findChild(panel, "permission-plan")
            for (let i = 0; i < 6 && !plan.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(plan.activeFocus, "the permission rows take the focus")
            keyClick(Qt.Key_Space)
            compare(window.permissionChanges, ["plan"])
            keyClick(Qt.Key_Escape)
            tryVerify(() => !composer.settingsOpen)
        }

        function test_keyboardReachesTheSendButton() {
            type("by keys")
            keyClick(Qt.Key_Tab)
            const send = findChild(composer, "sendButton")
            for (let i = 0; i < 6 && !send.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(send.activeFocus)
            keyClick(Qt.Key_Space)
            compare(window.sent, ["by keys"])
        }

        function test_buttonsFollowWhatTheScreenAnswers() {
            verify(!findChild(composer, "imageButton").visible)
            verify(!findChild(composer, "agentChip").visible)
            verify(findChild(composer, "sendButton").visible)
        }

        function test_actionsGivenThroughALoader() {
            const loaded = createTemporaryObject(loaderComponent, window)
            tryVerify(() => loaded.item !== null)
            tryVerify(() => findChild(loaded.item, "imageButton").visible)
            verify(!findChild(loaded.item, "fileButton").visible)
        }

        // A status line that appears after the composer is built puts its dot before the text, as one built
        // with it does: with a permission badge, without, and in a composer built while hidden (a screen still
        // loading) that is shown later.
        function test_statusDotBeforeItsText_data() {
            return [{ tag: "alone", mode: "", hidden: false }, { tag: "with badge", mode: "acceptEdits", hidden: false },
                    { tag: "built hidden", mode: "", hidden: true }]
        }
        function test_statusDotBeforeItsText(data) {
            const holder = createTemporaryQmlObject("import QtQuick; Item { width: 0; height: 200 }", window)
            holder.visible = !data.hidden
            const composer = createTemporaryObject(composerComponent, holder)
            composer.permissionMode = data.mode
            wait(20)
            composer.connectionStatus = { text: "online", color: "#34C759", dotColor: "#34C759", isPulsing: false }
            wait(20)
            holder.visible = true
            holder.width = 600
            const dot = findChild(composer, "statusDot")
            const label = findChild(composer, "statusText")
            tryVerify(() => label.width > 0 && label.visible)
            wait(20)
            compare(dot.width, 6)
            compare(dot.height, 6)
            verify(dot.x + dot.width <= label.x, "dot " + dot.x + "+" + dot.width + ", text at " + label.x)
            const middle = dot.mapToItem(composer, 0, dot.height / 2).y
            const textMiddle = label.mapToItem(composer, 0, label.height / 2).y
            verify(Math.abs(middle - textMiddle) <= 2, "dot " + middle + ", text " + textMiddle)
        }
    }
}
