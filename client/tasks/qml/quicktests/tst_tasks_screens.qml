import QtQuick
import QtTest
import Tandry.Ui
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
            screen.input.value = "  Water the plants  "
            keyClick(Qt.Key_Return)
            compare(fixture.navigator.backs, 1)
            const list = createTemporaryObject(listScreen, root, { client: fixture })
            tryCompare(list.model, "count", 4)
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

        function test_linkedSessionsOpenTheSession() {
            const screen = createTemporaryObject(viewScreen, root, { client: fixture, routeParams: { id: fixture.taskIds[1] } })
            const row = find(screen, "linkedSession:s-demo")
            verify(row)
            mouseClick(row)
            compare(fixture.navigator.lastRoute, "/session/s-demo")
        }
    }
}
