import QtQuick
import QtQuick.Controls as QQC
import QtTest
import Tandry.Ui
import Tandry.Machines
import "../../../ui/qml/testing/screen_checks.js" as Checks

Item {
    id: root
    width: 900
    height: 900

    Component { id: pathPicker; PathPickerScreen { anchors.fill: parent } }
    Component { id: machinePicker; MachinePickerScreen { anchors.fill: parent } }
    Component { id: machineScreen; MachineScreen { anchors.fill: parent } }
    Component { id: newSessionScreen; NewSessionScreen { anchors.fill: parent } }
    // A stack view sizes what it holds: anchors there would fight it.
    Component { id: stackedPathPicker; PathPickerScreen {} }
    Component { id: stackedNewSessionScreen; NewSessionScreen {} }
    // A text that asks for rich text: its picture is fetched, so once it is, any other would have been too.
    Component { id: richControl; UiText { textFormat: Text.RichText } }
    Component { id: stackComponent; QQC.StackView { anchors.fill: parent } }

    SignalSpy { id: machineSpy; target: NewSessionCallbacks; signalName: "machineSelected" }
    SignalSpy { id: pathSpy; target: NewSessionCallbacks; signalName: "pathSelected" }

    function findAll(item, name, found) {
        if (item.objectName === name)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            findAll(item.children[i], name, found)
        return found
    }
    function find(item, name) {
        if (!item)
            throw new Error("no item to look for " + name + " in")
        return findAll(item, name, [])[0]
    }
    function shownRows(item, prefix) {
        const found = []
        const walk = (node) => {
            if (node.objectName && node.objectName.startsWith(prefix) && node.visible)
                found.push(node.objectName.substring(prefix.length))
            for (let i = 0; i < node.children.length; ++i)
                walk(node.children[i])
        }
        walk(item)
        return found
    }

    TestCase {
        name: "MachinesScreens"
        when: windowShown

        function initTestCase() {
            if (!fixture.available)
                skip("the stand-in server is not running")
            Modal.mounted = true
        }
        function init() {
            Modal.hideAll()
            fixture.navigator.reset()
            machineSpy.clear()
            pathSpy.clear()
        }

        function openPathPicker(lister, machineId, selectedPath) {
            return createTemporaryObject(pathPicker, root, {
                client: fixture, lister: lister,
                routeParams: { machineId: machineId, selectedPath: selectedPath || "" }
            })
        }

        function test_pathPickerListsOnce150msAfterTheParentChanges() {
            const lister = fixture.newLister()
            const screen = openPathPicker(lister, fixture.machineId)
            tryVerify(() => lister.requests.length === 1)
            const home = screen.model.homeDir
            verify(home !== "")
            compare(lister.requests[0], home, "an empty parent lists the machine's home")
            lister.resolve(home, ["projects", "Pictures"])
            tryVerify(() => screen.model.foldersShown)
            compare(screen.model.folders, ["projects", "Pictures"])
            compare(find(screen, "folderGroup").title, "Folders in ~", "the home, named as the session header names it")
            // Pressing one completes inside the home, where it is, not at the root.
            find(screen, "folder:projects").pressed()
            compare(screen.input.value, home + "/projects/")
            screen.input.value = ""

            // Typing within one parent restarts nothing; the listing comes once, not before 150 ms.
            lister.clear()
            screen.input.value = "/srv/a"
            screen.input.value = "/srv/ap"
            wait(80)
            screen.input.value = "/srv/api"
            compare(lister.requests.length, 0, "nothing is listed while the parent is fresh")
            verify(!screen.model.foldersShown, "the old listing belongs to another parent")
            tryVerify(() => lister.requests.length === 1)
            compare(lister.requests[0], "/srv")
            wait(200)
            compare(lister.requests.length, 1, "the same parent is not listed twice")

            // The parent changes before the listing ends: its answer is dropped.
            screen.input.value = "/home/x"
            lister.resolve("/srv", ["api", "apps"])
            wait(20)
            verify(!screen.model.foldersShown)
            compare(screen.model.folders, [])
            tryVerify(() => lister.requests.length === 2)
            compare(lister.requests[1], "/home")
            lister.resolve("/home", ["xavier", "Xray", "yolo"])
            tryVerify(() => screen.model.foldersShown)
            compare(screen.model.folders, ["xavier", "Xray"], "letter case is ignored; files are left out")
            compare(find(screen, "folderGroup").title, "Folders in /home")

            // Pressing a folder completes the input; a failed listing of the new parent changes nothing.
            find(screen, "folder:Xray").pressed()
            compare(screen.input.value, "/home/Xray/")
            tryVerify(() => lister.requests.length === 3)
            lister.resolve("/home/Xray", [], false)
            wait(20)
            verify(!screen.model.foldersShown)
            compare(screen.model.listedFolder, "/home")

            // The root's folders read "/name/".
            screen.input.value = "/u"
            tryVerify(() => lister.requests.length === 4)
            compare(lister.requests[3], "/")
            lister.resolve("/", ["usr"])
            tryVerify(() => screen.model.foldersShown)
            find(screen, "folder:usr").pressed()
            compare(screen.input.value, "/usr/")

            // A folder with capitals is shown as it is written, not upper-cased with the label.
            screen.input.value = "/Volumes/Data/"
            tryVerify(() => lister.requests.indexOf("/Volumes/Data") >= 0)
            lister.resolve("/Volumes/Data", ["Src"])
            tryVerify(() => screen.model.foldersShown && screen.model.listedFolder === "/Volumes/Data")
            const drawnTitle = find(screen, "folderGroupTitle")
            verify(drawnTitle && drawnTitle.visible, "the folder group draws its own title")
            compare(drawnTitle.text, "FOLDERS IN /Volumes/Data")
        }

        function test_pathPickerRecentFoldersAndConfirm() {
            const screen = openPathPicker(fixture.newLister(), fixture.machineId, fixture.home + "/projects/web")
            compare(screen.input.value, fixture.home + "/projects/web")
            const group = find(screen, "recentGroup")
            compare(group.title, "Recent Paths")
            const recent = screen.model.recentPaths
            verify(recent.length >= 7)
            verify(recent.indexOf(fixture.home + "/projects/api") >= 0)
            verify(find(screen, "path:" + fixture.home + "/projects/web").selected)
            verify(!find(screen, "path:" + fixture.home + "/projects/api").selected)

            // Shown under the machine's home as "~/…"; pressed, the full path goes into the field.
            compare(find(screen, "path:" + fixture.home + "/projects/api").title, "~/projects/api")
            find(screen, "path:" + fixture.home + "/projects/api").pressed()
            compare(screen.input.value, fixture.home + "/projects/api")
            screen.input.value = "  /tmp/new place//  "
            screen.confirm()
            compare(pathSpy.count, 1)
            compare(pathSpy.signalArguments[0][0], "/tmp/new place")
            compare(fixture.navigator.backs, 1)

            // Blank input cannot be confirmed.
            screen.input.value = "   "
            verify(!screen.canConfirm)
            screen.confirm()
            compare(pathSpy.count, 1)
        }

        function test_pathPickerWithoutRecentFoldersSuggestsHomeFolders() {
            const screen = openPathPicker(fixture.newLister(), fixture.secondMachineId)
            const group = find(screen, "recentGroup")
            compare(group.title, "Suggested Paths")
            const home = screen.model.suggestedPaths[0]
            verify(home !== "/home")
            compare(screen.model.suggestedPaths, [home, home + "/projects", home + "/Documents", home + "/Desktop"])
            compare(find(screen, "path:" + home).title, "~")
            compare(find(screen, "path:" + home + "/projects").title, "~/projects")
            screen.input.value = " /// "
            screen.confirm()
            compare(pathSpy.signalArguments[0][0], home, "nothing left after the slashes: the home folder")
        }

        function test_pathPickerUnknownMachine() {
            const screen = openPathPicker(fixture.newLister(), fixture.offlineMachineId)
            verify(find(screen, "noMachine").visible)
        }

        function test_machinePickerOffersOnlineMachines() {
            const screen = createTemporaryObject(machinePicker, root, {
                client: fixture, routeParams: { selectedId: fixture.machineId }
            })
            tryVerify(() => screen.model.rows.length === 2)
            const names = screen.model.rows.map(r => r.title).sort()
            compare(names, ["Build Server", "atlas.local"])
            const second = find(screen, "machine:" + fixture.secondMachineId)
            compare(second.subtitle, "build-server")
            compare(find(screen, "machine:" + fixture.machineId).subtitle, "", "no subtitle repeating the title")
            verify(find(screen, "machine:" + fixture.machineId).selected)
            verify(!find(screen, "machine:" + fixture.offlineMachineId))
            compare(screen.model.rows.map(r => r.status), ["online", "online"])
            // While the realtime channel is down they say so instead of "online".
            fixture.reportChannel("disconnected")
            try {
                compare(screen.model.rows.map(r => r.status), ["disconnected", "disconnected"])
            } finally {
                fixture.reportChannel("connected")
            }
            find(screen, "machine:" + fixture.secondMachineId).pressed()
            compare(machineSpy.count, 1)
            compare(machineSpy.signalArguments[0][0], fixture.secondMachineId)
            compare(fixture.navigator.backs, 1)
        }

        function test_aSelectedLastRowKeepsTheCardsRoundedCorner() {
            const screen = createTemporaryObject(machinePicker, root, {
                client: fixture, routeParams: { selectedId: fixture.machineId }
            })
            tryVerify(() => screen.model.rows.length === 2)
            const row = find(screen, "machine:" + fixture.machineId)
            waitForRendering(screen)
            const image = grabImage(screen)
            const middle = row.mapToItem(screen, row.width / 2, row.height / 2)
            const corner = row.mapToItem(screen, 1, row.height - 1)
            verify(Qt.colorEqual(image.pixel(middle.x, middle.y), Theme.colors.surfaceSelected), "the row is marked")
            verify(!Qt.colorEqual(image.pixel(corner.x, corner.y), Theme.colors.surfaceSelected),
                   "the mark stays inside the card's rounded corner")
        }

        function test_machineScreenFoldersAndDetails() {
            const screen = createTemporaryObject(machineScreen, root, { client: fixture, routeParams: { id: fixture.machineId } })
            verify(screen.model.found)
            compare(screen.title, "atlas.local")
            compare(screen.statusText, "online")
            compare(screen.model.daemonStatus, "likely alive")
            verify(!find(screen, "offlineGroup").visible)
            compare(screen.model.knownFolderCount, 7)
            compare(shownRows(screen, "knownFolder:"), ["~/projects/api", "~/projects/docs", "~/projects/infra", "~/projects/mobile", "~/projects/scripts"])
            const toggle = find(screen, "folderToggle")
            compare(screen.model.folderToggleText, "Show all (7 paths)")
            toggle.pressed()
            compare(shownRows(screen, "knownFolder:").length, 7)
            compare(screen.model.folderToggleText, "Show less")
            toggle.pressed()
            compare(shownRows(screen, "knownFolder:").length, 5)

            // A folder fills the launcher and is marked.
            find(screen, "knownFolder:~/projects/docs").pressed()
            compare(screen.launcherInput.value, "~/projects/docs")
            tryVerify(() => find(screen, "knownFolder:~/projects/docs").selected)
            verify(screen.canLaunch)

            const keys = screen.model.daemonDetails.map(r => r.key)
            compare(keys, ["machine.lastKnownPid", "machine.lastKnownHttpPort", "machine.startedAt", "machine.cliVersion", "machine.daemonStateVersion"])
            const machineKeys = screen.model.machineDetails.map(r => r.key)
            compare(machineKeys, ["machine.host", "machine.machineId", "machine.username", "machine.homeDirectory", "machine.platform", "machine.architecture", "machine.lastSeen", "machine.metadataVersion"])
            compare(screen.model.previousSessions.length, 5)
        }

        // While the realtime channel is down an active machine says "disconnected", not "online", and nothing
        // can be started on it; it is online again once the channel is back.
        function test_machineScreenWhileTheChannelIsDown() {
            const screen = createTemporaryObject(machineScreen, root, { client: fixture, routeParams: { id: fixture.machineId } })
            compare(screen.statusText, "online")
            screen.launcherInput.value = "~/projects/api"
            verify(screen.canLaunch)
            fixture.reportChannel("disconnected")
            try {
                compare(screen.statusText, "disconnected")
                verify(!screen.model.online)
                verify(!screen.canLaunch)
                const offline = createTemporaryObject(machineScreen, root, { client: fixture, routeParams: { id: fixture.offlineMachineId } })
                compare(offline.statusText, "offline")
            } finally {
                fixture.reportChannel("connected")
            }
            compare(screen.statusText, "online")
            verify(screen.canLaunch)
        }

        function test_machineScreenOfflineAndMissing() {
            const offline = createTemporaryObject(machineScreen, root, { client: fixture, routeParams: { id: fixture.offlineMachineId } })
            verify(find(offline, "offlineGroup").visible)
            compare(offline.statusText, "offline")
            compare(offline.model.daemonStatus, "stopped")
            verify(find(offline, "stopDaemon").disabled)
            offline.launcherInput.value = "~/somewhere"
            verify(!offline.canLaunch, "the start button stays off while offline")
            offline.launch()
            compare(Modal.count, 0)

            const missing = createTemporaryObject(machineScreen, root, { client: fixture, routeParams: { id: "no-such-machine" } })
            verify(find(missing, "notFound").visible)
            compare(missing.title, "")
        }

        function test_machineScreenLaunchAsksToCreateTheFolder() {
            const screen = createTemporaryObject(machineScreen, root, { client: fixture, routeParams: { id: fixture.machineId } })
            screen.launcherInput.value = "~/fresh/folder"
            screen.launch()
            tryCompare(Modal, "count", 1, 20000)
            compare(Modal.top.title, "Create Directory?")
            compare(Modal.top.message, "The directory '" + fixture.home + "/fresh/folder' does not exist. Would you like to create it?")
            verify(!fixture.hasSessionIn("fresh/folder"))
            Modal.pressButton(1)
            tryVerify(() => fixture.navigator.lastRoute.startsWith("/session/"), 20000)
            compare(fixture.navigator.backs, 2)
            verify(fixture.hasSessionIn("fresh/folder"))
        }

        function test_machineScreenRenames() {
            const screen = createTemporaryObject(machineScreen, root, { client: fixture, routeParams: { id: fixture.machineId } })
            screen.askRename()
            compare(Modal.top.title, "Rename Machine")
            Modal.submitPrompt("  Lab box  ")
            tryCompare(screen, "title", "Lab box", 20000)
            tryCompare(Modal.top, "title", "Success")
            Modal.hideAll()

            screen.askRename()
            compare(Modal.top.defaultValue !== undefined ? Modal.top.defaultValue : "Lab box", "Lab box")
            Modal.submitPrompt("   ")
            tryCompare(screen, "title", "atlas.local", 20000)
            compare(screen.model.displayName, "")
        }

        function test_newSessionScreenChoosesAndHandsBack() {
            const screen = createTemporaryObject(newSessionScreen, root, { client: fixture, routeParams: { prompt: "Fix the build" } })
            compare(screen.model.text, "Fix the build")
            tryVerify(() => composerField(screen).activeFocus, 5000)
            compare(composerField(screen).cursorPosition, "Fix the build".length, "typing goes on after the prompt")
            verify(screen.model.machineId !== "")
            NewSessionCallbacks.selectMachine(fixture.secondMachineId)
            compare(screen.model.machineId, fixture.secondMachineId)
            compare(screen.model.machineName, "Build Server")
            NewSessionCallbacks.selectPath("/work/app")
            compare(screen.model.path, "/work/app")
            // A different machine brings its own default folder back.
            NewSessionCallbacks.selectMachine(fixture.machineId)
            verify(screen.model.path !== "/work/app")
            const agent = screen.model.agent
            waitForRendering(screen)
            mouseClick(find(screen.composer, "agentChip"))
            verify(screen.model.agent !== agent)
            mouseClick(find(screen.composer, "machineChip"))
            compare(fixture.navigator.lastRoute, "/new/pick/machine?selectedId=" + fixture.machineId)
            NewSessionCallbacks.selectPath("/work/a b&c")
            const pathChip = find(screen.composer, "pathChip")
            verify(pathChip.visible)
            compare(pathChip.label, "/work/a b&c")
            mouseClick(pathChip)
            compare(fixture.navigator.lastRoute, "/new/pick/path?machineId=" + fixture.machineId + "&selectedPath=%2Fwork%2Fa%20b%26c")
            // Under the machine's home the chip shows "~/…" (a folder merely starting with the home's name is not
            // under it); the session still starts in, and the picker still gets, the full path.
            for (const [picked, shown] of [[fixture.home + "/projects/api", "~/projects/api"], [fixture.home, "~"],
                                           [fixture.home + "-old/x", fixture.home + "-old/x"]]) {
                NewSessionCallbacks.selectPath(picked)
                compare(pathChip.label, shown, picked)
                compare(screen.model.path, picked)
            }
            mouseClick(pathChip)
            verify(fixture.navigator.lastRoute.endsWith("&selectedPath=" + encodeURIComponent(fixture.home + "-old/x")))
            compare(findAll(screen, "pathChip", []).length, 1, "one folder chip, in the composer")

            screen.model.text = "   "
            screen.send()
            compare(screen.model.sending, false, "a blank message starts nothing")

            // Joining from a link: one without its key is refused; a whole one opens the join screen.
            screen.joinFromLink()
            compare(Modal.top.title, "Join shared session")
            Modal.submitPrompt("https://app.tandry.dev/session/join?t=abc")
            compare(Modal.top.title, "Invalid share link")
            Modal.hideAll()
            screen.joinFromLink()
            Modal.submitPrompt("  https://example.org/session/join?t=tok%2Fen#k=xyz_-  ")
            compare(fixture.navigator.lastRoute, "/session/join?t=tok%2Fen&k=xyz_-")
        }

        // Back from the folder picker the composer has the keyboard again, the caret after the text.
        function test_newSessionComposerFocusedAfterThePicker() {
            const stack = createTemporaryObject(stackComponent, root)
            const screen = stack.push(stackedNewSessionScreen, { client: fixture, routeParams: { prompt: "Fix it" } }, QQC.StackView.Immediate)
            tryVerify(() => composerField(screen).activeFocus, 5000)
            const picker = stack.push(stackedPathPicker, { client: fixture, lister: fixture.newLister(), routeParams: { machineId: fixture.machineId, selectedPath: "" } }, QQC.StackView.Immediate)
            picker.forceActiveFocus()
            verify(!composerField(screen).activeFocus)
            NewSessionCallbacks.selectPath("/work/app")
            stack.pop(QQC.StackView.Immediate)
            tryVerify(() => composerField(screen).activeFocus, 5000)
            typeText(" now")
            compare(screen.model.text, "Fix it now")
        }

        function composerField(screen) {
            return find(screen.composer, "composerField").textArea
        }
        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        // The real composer inside the screen: it takes the keyboard, its chips answer the mouse and the
        // keyboard, Shift+Tab moves the permission mode, and Enter starts the session on the stand-in.
        function test_newSessionScreenDrivesTheComposer() {
            const screen = createTemporaryObject(newSessionScreen, root, { client: fixture })
            const composer = screen.composer
            compare(composer.objectName, "newSessionComposer")
            tryVerify(() => composerField(screen).activeFocus, 5000, "the composer's field takes the keyboard")
            compare(composer.placeholder, "Type a message ...")
            compare(composer.machineName, screen.model.machineName)
            compare(composer.currentPath, screen.model.displayPath)
            compare(composer.agentType, screen.model.agent)
            verify(!find(composer, "suggestionPanel").visible)

            typeText("hello")
            compare(screen.model.text, "hello")
            compare(composer.text, "hello")

            // Shift+Tab walks the permission modes of the agent, into the new-session model and back.
            const agent = screen.model.agent
            const before = screen.model.permissionMode
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(screen.model.permissionMode !== before)
            compare(composer.permissionMode, screen.model.permissionMode)
            verify(find(composer, "permissionBadge").text !== "" || screen.model.permissionMode === "default")
            const moved = screen.model.permissionMode
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(screen.model.permissionMode !== moved)
            compare(screen.model.agent, agent, "the mode keys leave the agent alone")
            compare(screen.model.text, "hello", "and the text")

            // Tab leaves the field for the buttons; Space and Enter press the chips.
            const agentChip = find(composer, "agentChip")
            for (let i = 0; i < 6 && !agentChip.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(agentChip.activeFocus, "the agent chip is reached by Tab")
            keyClick(Qt.Key_Space)
            verify(screen.model.agent !== agent)
            compare(screen.model.permissionMode, "default", "a new agent starts at the default permission")
            compare(composer.agentType, screen.model.agent)
            keyClick(Qt.Key_Tab)
            verify(find(composer, "machineChip").activeFocus)
            keyClick(Qt.Key_Return)
            compare(fixture.navigator.lastRoute, "/new/pick/machine?selectedId=" + screen.model.machineId)
            keyClick(Qt.Key_Tab)
            verify(find(composer, "pathChip").activeFocus)
            keyClick(Qt.Key_Space)
            verify(fixture.navigator.lastRoute.startsWith("/new/pick/path?machineId=" + screen.model.machineId))

            // Enter in the field starts the session in a fresh folder of the first machine and opens it.
            NewSessionCallbacks.selectMachine(fixture.machineId)
            const folder = "integration/fresh-" + Date.now()
            NewSessionCallbacks.selectPath(fixture.home + "/" + folder)
            compare(find(composer, "pathChip").label, "~/" + folder)
            screen.focusComposer()
            tryVerify(() => composerField(screen).activeFocus)
            keyClick(Qt.Key_End, Qt.ControlModifier)
            typeText(" there")
            compare(screen.model.text, "hello there")
            fixture.navigator.reset()
            keyClick(Qt.Key_Return)
            verify(screen.model.sending, "the start is under way")
            verify(composer.isSending)
            keyClick(Qt.Key_Return)
            tryVerify(() => fixture.navigator.lastRoute.startsWith("/session/") || Modal.count > 0, 20000)
            compare(Modal.count > 0 ? Modal.top.title + ": " + Modal.top.message : "", "", "no alert")
            verify(fixture.navigator.lastRoute.startsWith("/session/"))
            compare(fixture.navigator.backs, 1, "the new-session screen leaves for the session")
            verify(fixture.hasSessionIn(folder))
            tryCompare(screen.model, "sending", false)
            compare(Modal.count, 0, "no alert")
        }

        // The modes chosen in the composer come back the next time the screen opens.
        function test_newSessionScreenRestoresTheComposersModes() {
            const first = createTemporaryObject(newSessionScreen, root, { client: fixture })
            tryVerify(() => composerField(first).activeFocus, 5000)
            while (first.model.agent !== "claude")
                first.model.cycleAgent()
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            const permission = first.model.permissionMode
            verify(permission !== "default")
            first.composer.modelModeChange("opus")
            first.composer.effortModeChange("high")
            compare(first.model.modelMode, "opus")
            first.destroy()
            wait(0)

            const second = createTemporaryObject(newSessionScreen, root, { client: fixture })
            tryCompare(second.model, "permissionMode", permission, 5000)
            compare(second.composer.permissionMode, permission)
            compare(second.composer.modelMode, "opus")
            compare(second.composer.effortMode, "high")
            compare(second.composer.agentType, "claude")
        }

        // A session's name and folder come from the companion: the machine's previous sessions show the markup
        // in them as written and fetch nothing it names. (Late: the session adds a folder to the machine.)
        function test_zy_previousSessionsShowMarkupAsText() {
            fetchWatch.clear()
            verify(fixture.addNamedSession(fetchWatch.markup("named")))
            const screen = createTemporaryObject(machineScreen, root, { client: fixture, routeParams: { id: fixture.machineId } })
            // The previous session's title and folder.
            tryVerify(() => Checks.textsContaining(screen, "<img").length >= 2, 10000)
            createTemporaryObject(richControl, root, { text: "<img src=\"" + fetchWatch.url("control.png") + "\">" })
            tryVerify(() => fetchWatch.paths.indexOf("/control.png") >= 0)
            compare(Checks.fetchedBesides(fetchWatch.paths, "/control.png"), [])
            for (const text of Checks.textsContaining(screen, "<img"))
                compare(text.textFormat, Text.PlainText, text.text)
            compare(Checks.unnamedIconButtons(screen), [])
        }

        function test_zz_stopDaemon() {
            const screen = createTemporaryObject(machineScreen, root, { client: fixture, routeParams: { id: fixture.secondMachineId } })
            screen.askStop()
            compare(Modal.top.title, "Stop Daemon?")
            compare(Modal.top.buttons.map(b => b.text), ["Cancel", "Stop Daemon"])
            Modal.pressButton(1)
            tryCompare(screen.model, "daemonStatus", "stopped", 20000)
            tryCompare(Modal.top, "title", "Daemon Stopped", 20000)
            verify(Modal.top.message.indexOf("shutdown") >= 0)
            verify(find(screen, "stopDaemon").disabled)
        }
    }
}
