import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Text
import Tandry.Tasks

Item {
    id: root
    width: 800
    height: 600

    Component { id: listScreen; TasksScreen { anchors.fill: parent } }
    Component { id: newScreen; NewTaskScreen { anchors.fill: parent } }
    Component { id: viewScreen; TaskScreen { anchors.fill: parent } }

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
        name: "TaskScreens"
        when: windowShown

        function findAll(item, name, found) {
            if (item.objectName === name)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                findAll(item.children[i], name, found)
            return found
        }
        // What Tab can reach: shown, enabled items that take focus on Tab.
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
        function contains(outer, inner) {
            for (let node = inner; node; node = node.parent) {
                if (node === outer)
                    return true
            }
            return false
        }
        // The keyboard's mark on `item`: a shown focus ring on it or around it, or the field border that turns
        // the primary colour.
        function showsFocus(scope, item) {
            if (findAll(scope, "focusRing", []).some((ring) => ring.visible && contains(ring.parent, item)))
                return true
            const border = item.background && item.background.border
            return border !== undefined && border !== null && border.width > 0
                   && Qt.colorEqual(border.color, Theme.colors.button.primary.background)
        }
        // Tab goes round every stop of `scope`, each showing that it has the keyboard when it does.
        function checkTabRound(scope) {
            const stops = tabStops(scope)
            verify(stops.length > 0)
            const reached = new Set()
            const unmarked = []
            stops[0].forceActiveFocus()
            for (let i = 0; i < stops.length * 2 + 2 && reached.size < stops.length; ++i) {
                const focused = stops.find((stop) => stop.activeFocus)
                if (focused && !reached.has(focused)) {
                    reached.add(focused)
                    if (!showsFocus(scope, focused))
                        unmarked.push(focused.objectName || focused.Accessible.name || String(focused))
                }
                keyClick(Qt.Key_Tab)
            }
            compare(stops.filter((stop) => !reached.has(stop)).map((stop) => stop.objectName || stop.Accessible.name || String(stop)), [])
            compare(unmarked, [])
            return stops.length
        }

        function cleanup() { fixture.navigator.reset() }

        function test_theListShowsOpenTasksOnlyAndTicksOne() {
            const screen = createTemporaryObject(listScreen, root, { client: fixture })
            tryVerify(() => screen.model.count >= 3)
            verify(find(screen, "todo:" + fixture.taskIds[0]))
            verify(!find(screen, "todo:" + fixture.taskIds[3])) // done: not listed
            compare(screen.model.slotForY(0, 3), 0)
            compare(screen.model.slotForY(101, 3), 1)
            compare(screen.model.slotForY(103, 3), 2)
            compare(screen.model.slotForY(1000, 3), 2)
            compare(screen.model.slotForY(-80, 3), 0)
            mouseClick(find(screen, "todo:" + fixture.taskIds[1]))
            compare(fixture.navigator.lastRoute, "/tand/view?id=" + fixture.taskIds[1])
            screen.forceActiveFocus()
            keyClick(Qt.Key_T)
            compare(fixture.navigator.lastRoute, "/tand/new")
        }

        function test_aNewTaskReachesTheServer() {
            const screen = createTemporaryObject(newScreen, root, { client: fixture })
            tryVerify(() => screen.input.textArea.activeFocus)
            keyClick(Qt.Key_Return) // blank: nothing
            compare(fixture.navigator.backs, 0)
            const list = createTemporaryObject(listScreen, root, { client: fixture })
            const before = list.model.count
            screen.input.value = "  Water the plants  "
            keyClick(Qt.Key_Return)
            compare(fixture.navigator.backs, 1)
            tryCompare(list.model, "count", before + 1)
        }

        function test_aNewTaskCarriesItsMachineFolder() {
            const screen = createTemporaryObject(newScreen, root, { client: fixture })
            tryVerify(() => screen.input.textArea.activeFocus)
            compare(find(screen, "machineRow").title, "Select Machine")
            verify(!find(screen, "taskPath").visible)
            mouseClick(find(screen, "machineRow"))
            const machine = find(screen, "machine:" + fixture.machineId)
            verify(machine)
            compare(machine.title, "Atlas")
            mouseClick(machine)
            compare(screen.model.machineId, fixture.machineId)
            compare(find(screen, "machineRow").title, "Atlas")
            verify(!find(screen, "machine:" + fixture.machineId)) // the list closed
            tryCompare(screen.model.recentPaths, "length", 2)
            const gitFolder = fixture.home + "/projects/api"
            const row = find(screen, "recentPath:" + gitFolder)
            compare(row.subtitle, "main • Git")
            compare(find(screen, "recentPath:" + fixture.home + "/projects/notes").subtitle, "")
            row.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(find(screen, "taskPath").value, gitFolder)
            verify(row.selected)
            screen.input.value = "Ship the API"
            screen.input.focusField()
            keyClick(Qt.Key_Return)
            compare(fixture.navigator.backs, 1)
            const id = fixture.taskTitled("Ship the API")
            verify(id !== "")
            tryVerify(() => fixture.serverTask(id).projectPath === gitFolder, 10000)
            compare(fixture.serverTask(id).gitRepo, { branch: "main", remote: "origin" })
        }

        function test_aFolderTypedByHandCarriesNoGitRepository() {
            const screen = createTemporaryObject(newScreen, root, { client: fixture })
            screen.model.machineId = fixture.machineId
            screen.model.path = fixture.home + "/projects/api"
            screen.model.machineId = "" // another machine clears the folder
            compare(screen.model.path, "")
            screen.model.machineId = fixture.machineId
            find(screen, "taskPath").value = "/srv/other"
            screen.input.value = "Tidy the server"
            verify(screen.model.add())
            const id = fixture.taskTitled("Tidy the server")
            tryVerify(() => fixture.serverTask(id).projectPath === "/srv/other", 10000)
            verify(fixture.serverTask(id).gitRepo === undefined)
        }

        function test_theDetailsEditTheTitleAndHandTheTaskOver() {
            const id = fixture.taskIds[2]
            const screen = createTemporaryObject(viewScreen, root, { client: fixture, routeParams: { id: id } })
            compare(screen.task.title, "Review the API draft")
            const field = find(screen, "taskTitleField")
            field.forceActiveFocus()
            field.text = "Review the API draft again"
            field.focus = false
            tryCompare(screen.task, "title", "Review the API draft again")
            tryVerify(() => fixture.serverTitle(id) === "Review the API draft again", 10000)
            mouseClick(find(screen, "workOnTask"))
            verify(fixture.navigator.lastRoute.startsWith("/new?dataId="))
        }

        // Every control of each task screen is reached by Tab and shows a ring while it has the keyboard.
        function test_tabReachesEveryControlWithARing() {
            const list = createTemporaryObject(listScreen, root, { client: fixture })
            tryVerify(() => list.model.count >= 3)
            verify(checkTabRound(list) >= 4) // the add button and the open tasks

            const add = createTemporaryObject(newScreen, root, { client: fixture })
            add.machinesOpen = true
            add.model.machineId = fixture.machineId
            tryVerify(() => add.model.recentPaths.length === 2)
            verify(checkTabRound(add) >= 6) // title, machine, the machine list, path, two folders
            add.model.machineId = "" // no draft left for the screens of the next tests

            const view = createTemporaryObject(viewScreen, root, { client: fixture, routeParams: { id: fixture.taskIds[1] } })
            verify(checkTabRound(view) >= 7) // check, title, description, three actions, a linked session
            view.forceActiveFocus() // nothing of it is left editing
        }

        // Escape closes what is on top only: the machine list before the screen, the title being edited
        // (back to the stored one) before the task.
        function test_escapeClosesWhatIsOnTop() {
            const add = createTemporaryObject(newScreen, root, { client: fixture })
            tryVerify(() => add.input.textArea.activeFocus)
            mouseClick(find(add, "machineRow"))
            verify(add.machinesOpen)
            add.input.focusField()
            keyClick(Qt.Key_Escape)
            verify(!add.machinesOpen)
            verify(add.input.textArea.activeFocus)
            compare(fixture.navigator.backs, 0)

            const id = fixture.taskIds[0]
            const view = createTemporaryObject(viewScreen, root, { client: fixture, routeParams: { id: id } })
            const title = find(view, "taskTitleField")
            title.forceActiveFocus()
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_X)
            compare(view.model.keptEdit(id).title, view.task.title + "x") // kept while typed
            keyClick(Qt.Key_Escape)
            verify(!title.activeFocus)
            compare(title.text, view.task.title)
            compare(view.model.keptEdit(id).title, undefined)
            compare(fixture.navigator.backs, 0)
        }

        // On a task's details only a printable key opens a new task: Escape, Return and Backspace carry text
        // of one character too, and do nothing here.
        function test_onlyAPrintableKeyOpensANewTask() {
            const screen = createTemporaryObject(viewScreen, root, { client: fixture, routeParams: { id: fixture.taskIds[0] } })
            screen.forceActiveFocus()
            for (const key of [Qt.Key_Escape, Qt.Key_Return, Qt.Key_Backspace, Qt.Key_Delete]) {
                keyClick(key)
                compare(fixture.navigator.lastRoute, "", "key " + key)
            }
            keyClick(Qt.Key_N, Qt.ControlModifier)
            compare(fixture.navigator.lastRoute, "")
            keyClick(Qt.Key_N)
            compare(fixture.navigator.lastRoute, "/tand/new")
            compare(screen.model.opensNewTask("\u001b", 0), false)
            compare(screen.model.opensNewTask("\r", 0), false)
            compare(screen.model.opensNewTask("\b", 0), false)
            compare(screen.model.opensNewTask("\t", 0), false)
            compare(screen.model.opensNewTask("ä", Qt.ShiftModifier), true)
            compare(screen.model.opensNewTask("😀", 0), true)
            compare(screen.model.opensNewTask("ab", 0), false)
            compare(screen.model.opensNewTask("x", Qt.AltModifier), false)
            compare(screen.model.opensNewTask("x", Qt.MetaModifier), false)
        }

        // The list's header says how the realtime connection is, in the phone layout only.
        function test_theHeaderShowsTheConnectionInThePhoneLayout() {
            const width = WindowClass.width, height = WindowClass.height
            const screen = createTemporaryObject(listScreen, root, { client: fixture })
            const line = find(screen, "tandStatus")
            WindowClass.width = 800
            WindowClass.height = 560
            tryCompare(screen.model, "connectionStatus", "connected")
            verify(line.visible)
            compare(find(screen, "tandStatusWord").text, Translations.t("status.connected"))
            verify(Qt.colorEqual(find(screen, "tandStatusWord").color, Theme.color("status.connected")))
            WindowClass.height = 700
            verify(!line.visible)
            WindowClass.width = width
            WindowClass.height = height
        }

        // A task whose change the server has not taken says so, in the list and on its details.
        function test_anUnsavedChangeIsShown() {
            const offline = fixture.offlineClient()
            verify(offline && offline.taskId !== "")
            const list = createTemporaryObject(listScreen, root, { client: offline })
            tryVerify(() => find(list, "todo:" + offline.taskId) !== null)
            const row = find(list, "todo:" + offline.taskId)
            verify(find(row, "unsaved:" + offline.taskId).visible)
            verify(row.Accessible.name.endsWith(Translations.t("tasks.notSaved")))
            compare(row.title, "Call the plumber before Friday")
            const view = createTemporaryObject(viewScreen, root, { client: offline, routeParams: { id: offline.taskId } })
            verify(find(view, "taskNotSaved").visible)
            compare(view.task.title, "Call the plumber before Friday")
            // A task whose changes are all on the server shows no mark.
            const saved = createTemporaryObject(viewScreen, root, { client: fixture, routeParams: { id: fixture.taskIds[0] } })
            verify(!find(saved, "taskNotSaved").visible)
        }

        function test_linkedSessionsOpenTheSession() {
            const screen = createTemporaryObject(viewScreen, root, { client: fixture, routeParams: { id: fixture.taskIds[1] } })
            const row = find(screen, "linkedSession:s-demo")
            verify(row)
            mouseClick(row)
            compare(fixture.navigator.lastRoute, "/session/s-demo")
        }
    }
}
