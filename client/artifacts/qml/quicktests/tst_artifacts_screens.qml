import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Artifacts

Item {
    id: root
    width: 800
    height: 600

    Component { id: listScreen; ArtifactsScreen { anchors.fill: parent } }
    Component { id: viewScreen; ArtifactScreen { anchors.fill: parent } }
    Component { id: editScreen; ArtifactEditScreen { anchors.fill: parent } }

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
        name: "ArtifactScreens"
        when: windowShown

        function cleanup() { fixture.navigator.reset() }

        function test_theListHidesDraftsAndOpensAnArtifact() {
            const screen = createTemporaryObject(listScreen, root, { client: fixture })
            tryVerify(() => screen.model.count >= 2 && !screen.model.loading)
            compare(screen.model.count, 2) // the draft stays out
            const row = find(screen, "artifact:" + fixture.noteId)
            verify(row)
            mouseClick(row)
            compare(fixture.navigator.lastRoute, "/artifacts/" + fixture.noteId)
            mouseClick(find(screen, "newArtifact"))
            compare(fixture.navigator.lastRoute, "/artifacts/new")
        }

        function test_aTitleOnlyArtifactShowsNoContent() {
            const screen = createTemporaryObject(viewScreen, root, { client: fixture, routeParams: { id: fixture.titleOnlyId } })
            tryVerify(() => !screen.model.loading)
            compare(screen.title, "Ideas for the offsite")
            verify(find(screen, "noContent").visible)
        }

        function test_theEditorSavesOnlyWhenChanged() {
            const screen = createTemporaryObject(editScreen, root, { client: fixture, routeParams: { id: fixture.noteId } })
            tryVerify(() => !screen.model.loading && screen.model.titleText === "Release checklist")
            verify(!screen.model.canSave)
            screen.titleInput.forceActiveFocus()
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_2)
            compare(screen.model.titleText, "Release checklist2")
            verify(screen.model.canSave)
            screen.model.save()
            tryCompare(fixture.navigator, "backs", 1, 10000)
            const view = createTemporaryObject(viewScreen, root, { client: fixture, routeParams: { id: fixture.noteId } })
            tryCompare(view, "title", "Release checklist2")
        }
    }
}
