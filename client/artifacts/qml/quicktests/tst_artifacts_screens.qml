import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Text
import Tandry.Artifacts

Item {
    id: root
    width: 800
    height: 600

    Component { id: listScreen; ArtifactsScreen { anchors.fill: parent } }
    Component { id: viewScreen; ArtifactScreen { anchors.fill: parent } }
    Component { id: editScreen; ArtifactEditScreen { anchors.fill: parent } }
    ModalHost { anchors.fill: parent; z: 10 }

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

        function cleanup() {
            Modal.hideAll()
            fixture.navigator.reset()
        }

        function test_theListHidesDraftsAndOpensAnArtifact() {
            const screen = createTemporaryObject(listScreen, root, { client: fixture })
            tryVerify(() => screen.model.count >= 2 && !screen.model.loading)
            tryCompare(screen.model, "count", 4) // the draft stays out
            const row = find(screen, "artifact:" + fixture.noteId)
            verify(row)
            mouseClick(row)
            compare(fixture.navigator.lastRoute, "/artifacts/" + fixture.noteId)
            mouseClick(find(screen, "newArtifact"))
            compare(fixture.navigator.lastRoute, "/artifacts/new")
        }

        // A row without a title says "Untitled" in italic secondary text; a titled row keeps the plain face.
        function test_anUntitledRowIsMuted() {
            const screen = createTemporaryObject(listScreen, root, { client: fixture })
            tryVerify(() => find(screen, "artifact:" + fixture.untitledId) !== null)
            const untitled = find(find(screen, "artifact:" + fixture.untitledId), "rowTitle")
            compare(untitled.text, "Untitled")
            compare(untitled.face, Typography.defaultFace("italic"))
            verify(Qt.colorEqual(untitled.color, Theme.colors.textSecondary))
            const titled = find(find(screen, "artifact:" + fixture.noteId), "rowTitle")
            compare(titled.face, Typography.body)
            verify(Qt.colorEqual(titled.color, Theme.colors.text))
        }

        // The editor of an artifact that is not there says so in its header, with no save button.
        function test_theEditorHeaderShowsTheError() {
            const screen = createTemporaryObject(editScreen, root, { client: fixture, routeParams: { id: "nope" } })
            verify(screen.model.notFound)
            verify(screen.headerRight === null)
            verify(screen.headerTitle !== null && screen.headerTitle !== undefined)
            const title = createTemporaryObject(screen.headerTitle, root)
            compare(title.text, Translations.t("common.error"))
            verify(find(screen, "notFound").visible)
        }

        // Another device saved the artifact while it was open here: saving says the editor's own failure,
        // what was typed stays in the field, and the other device's text stays on the server.
        function test_aConflictKeepsTheTypedTextAndTheOtherSave() {
            const screen = createTemporaryObject(editScreen, root, { client: fixture, routeParams: { id: fixture.sharedId } })
            tryVerify(() => !screen.model.loading && screen.model.bodyText !== "")
            fixture.saveElsewhere("Agenda, from the other device")
            screen.bodyInput.forceActiveFocus()
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_Exclam)
            const typed = screen.model.bodyText
            screen.model.save()
            tryCompare(Modal, "count", 1, 10000)
            compare(Modal.top.title, Translations.t("common.error"))
            compare(Modal.top.message, Translations.t("artifacts.updateError"))
            tryCompare(screen.model, "saving", false)
            compare(screen.bodyInput.text, typed)
            compare(fixture.serverBody(), "Agenda, from the other device")
            compare(fixture.navigator.backs, 0)
        }

        function test_aTitleOnlyArtifactShowsNoContent() {
            const screen = createTemporaryObject(viewScreen, root, { client: fixture, routeParams: { id: fixture.titleOnlyId } })
            tryVerify(() => !screen.model.loading)
            compare(screen.title, "Ideas for the offsite")
            verify(find(screen, "noContent").visible)
        }

        // Every control of each artifact screen, its header buttons included, is reached by Tab and shows a
        // ring (or, for a field, its border in the primary colour) while it has the keyboard.
        function test_tabReachesEveryControlWithARing() {
            const list = createTemporaryObject(listScreen, root, { client: fixture })
            tryVerify(() => list.model.count >= 2 && !list.model.loading)
            verify(checkTabRound(list) >= 5) // four artifacts and the add button

            const view = createTemporaryObject(viewScreen, root, { client: fixture, routeParams: { id: fixture.noteId } })
            tryVerify(() => !view.model.loading && view.headerRight !== null)
            const viewHeader = createTemporaryObject(view.headerRight, root)
            compare(checkTabRound(viewHeader), 2) // edit and delete

            const edit = createTemporaryObject(editScreen, root, { client: fixture, routeParams: { id: fixture.noteId } })
            tryVerify(() => !edit.model.loading)
            compare(checkTabRound(edit), 2) // title and content
            const editHeader = createTemporaryObject(edit.headerRight, root)
            edit.model.titleText = edit.model.titleText + " (edited)"
            compare(checkTabRound(editHeader), 1) // save
            edit.model.titleText = edit.model.titleText.replace(" (edited)", "")
        }

        // Escape closes the dialog on top and leaves the screen under it.
        function test_escapeClosesTheDialogOnly() {
            const view = createTemporaryObject(viewScreen, root, { client: fixture, routeParams: { id: fixture.noteId } })
            tryVerify(() => !view.model.loading && view.headerRight !== null)
            const header = createTemporaryObject(view.headerRight, root)
            mouseClick(find(header, "deleteArtifact"))
            compare(Modal.count, 1)
            keyClick(Qt.Key_Escape)
            compare(Modal.count, 0)
            compare(fixture.navigator.backs, 0)
            verify(!view.model.deleting)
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
