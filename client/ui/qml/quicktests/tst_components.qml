import QtQuick
import QtTest
import Tandry.Ui

Item {
    id: root
    width: 480
    height: 800

    Component { id: header; Header { width: 400; title: "Sessions"; subtitle: "3 machines" } }
    Component { id: backButton; BackButton {} }
    Component { id: itemList; ItemList { width: 400; height: 300; ItemGroup { title: "General"; ItemRow { title: "One" } } } }
    Component {
        id: refreshingList
        ItemList {
            width: 400; height: 300
            refreshEnabled: true
            ItemGroup { title: "General"; ItemRow { title: "One" } ItemRow { title: "Two" } }
        }
    }
    SignalSpy { id: refreshSpy; signalName: "refreshRequested" }
    Component {
        id: elementTitledGroup
        ItemGroup {
            width: 400
            title: "ignored"
            titleElement: Component { UiText { objectName: "madeGroupTitle"; text: "Mixed Case" } }
            ItemRow { title: "One" }
        }
    }
    Component {
        id: itemGroup
        ItemGroup {
            width: 400
            title: "Account"
            footer: "Shown to friends"
            ItemRow { title: "Name"; detail: "Ada" }
            ItemRow { title: "Email"; subtitle: "ada@example.com"; pressable: true }
            ItemRow { title: "Sign out"; destructive: true; pressable: true }
        }
    }
    Component { id: itemRow; ItemRow { width: 400; title: "Row"; subtitle: "line one\nline two"; icon: "ionicons/add"; pressable: true; loading: true } }
    Component { id: roundButton; RoundButton { title: "Continue" } }
    Component { id: multiTextInput; MultiTextInput { width: 300; placeholder: "Type a message" } }
    Component { id: switchControl; Switch { checked: true } }
    Component { id: fab; Item { width: 200; height: 200; FAB {} } }
    Component { id: statusDot; StatusDot { color: "#34C759"; isPulsing: true } }
    Component { id: avatar; Avatar { flavor: "codex" } }
    Component { id: avatarPhoto; Avatar { imageUrl: ""; thumbhash: "PwgCBwB3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3c=" } }
    Component { id: thumbhashImage; Image { source: "image://thumbhash/" + encodeURIComponent("PwgCBwB3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3c=") } }
    Component { id: avatarIcon; AvatarIcon { square: true } }
    Component { id: webAvatar; Avatar { size: 48 } }
    Component { id: qrCode; QRCode { qrData: "tandry://terminal?key=abc" } }
    Component { id: shimmer; ShimmerView { width: 200; height: 40; Rectangle { width: 200; height: 20; radius: 4 } } }
    Component { id: twoColourShimmer; ShimmerView { width: 200; height: 40; shimmerColors: ["#101010", "#202020"]; Rectangle { width: 200; height: 20 } } }
    Component { id: deferred; Deferred { enabled: false; Rectangle { width: 10; height: 10 } } }
    Component { id: orb; ThinkingOrb { orbState: "searching" } }
    Component { id: text; UiText { text: "Hello" } }
    Component { id: icon; Icon { name: "ionicons/chevron-forward"; color: "red" } }
    Component { id: modalHost; ModalHost {} }
    Component {
        id: decoratedQr
        QRCode { qrData: "hello"; Rectangle { objectName: "qrBadge"; width: 10; height: 10 } }
    }
    Component {
        id: orbWithStates
        ThinkingOrb {
            orbState: "listening"
            states: State { name: "faded"; PropertyChanges { target: orbWithStatesRoot; opacity: 0.5 } }
            id: orbWithStatesRoot
        }
    }
    Component { id: selectableText; SelectableText { width: 300; text: "Copy this session id: abc-123" } }
    Component { id: narrowText; UiText { width: 40; text: "A text far wider than its box" } }
    Component {
        id: itemListStatic
        ItemListStatic { width: 400; ItemGroup { title: "General"; ItemRow { title: "One" } } }
    }

    TestCase {
        name: "Components"
        when: windowShown

        readonly property var all: [header, backButton, itemList, itemGroup, itemRow, roundButton, multiTextInput,
            switchControl, fab, statusDot, avatar, avatarPhoto, avatarIcon, qrCode, shimmer, deferred, orb, text,
            icon, modalHost, selectableText, itemListStatic]

        function init() {
            failOnWarning(/.*/)
        }

        function cleanupTestCase() {
            Theme.applyThemeChoice("adaptive", "default")
        }

        function test_every_component_in_every_kind_of_theme_data() {
            return [{ tag: "light", theme: "light" }, { tag: "dark", theme: "dark" },
                    { tag: "generated", theme: "custom-dark" }, { tag: "palette", theme: "gruvbox-light" }]
        }
        function test_every_component_in_every_kind_of_theme(data) {
            Theme.applyThemeChoice(data.theme, "default")
            compare(Theme.id, data.theme)
            for (let i = 0; i < all.length; ++i) {
                const object = createTemporaryObject(all[i], root)
                verify(object !== null, "component " + i)
                waitForRendering(object)
            }
        }

        function test_group_rows_know_their_place() {
            const group = createTemporaryObject(itemGroup, root)
            const rows = []
            for (let i = 0; i < group.rows.length; ++i)
                rows.push(group.rows[i])
            compare(rows.length, 3)
            verify(rows[0].dividerShown)
            verify(rows[1].dividerShown)
            verify(!rows[2].dividerShown)
        }

        function test_deferred_content_appears_after_a_moment() {
            const d = createTemporaryObject(deferred, root)
            verify(!d.ready)
            tryVerify(() => d.ready, 1000)
        }

        // A person's picture from the web comes through the capped downloader: a real one shows; a page, or an
        // answer far larger than any picture, is refused without being taken whole.
        function test_web_avatars_come_through_the_capped_downloader_data() {
            return [{ tag: "picture", path: "/picture.png", status: Image.Ready },
                    { tag: "page", path: "/page", status: Image.Error, warning: /Not an image \(text\/html\)/ },
                    { tag: "announced 600 MB", path: "/announced", status: Image.Error, warning: /Larger than 32 MB/ },
                    { tag: "endless", path: "/endless", status: Image.Error, warning: /Larger than 32 MB/ }]
        }
        function test_web_avatars_come_through_the_capped_downloader(data) {
            if (data.warning)
                ignoreWarning(data.warning) // the image item's own report of the refusal
            const asked = imagePeer.requests()
            const avatar = createTemporaryObject(webAvatar, root, { imageUrl: imagePeer.url(data.path) })
            const photo = findChild(avatar, "avatarPhoto")
            verify(String(photo.source).startsWith("image://remote/"), String(photo.source))
            tryCompare(photo, "status", data.status, 30000)
            compare(imagePeer.requests(), asked + 1)
            tryVerify(() => imagePeer.allClosed(), 10000)
            verify(imagePeer.megabytesSent() < 64, imagePeer.megabytesSent() + " MB sent")
        }

        function test_thumbhash_placeholder_decodes_to_a_small_picture() {
            const image = createTemporaryObject(thumbhashImage, root)
            tryCompare(image, "status", Image.Ready)
            compare(image.implicitWidth, 32)
            compare(image.implicitHeight, 32)
        }

        function test_row_and_group_titles_keep_their_faces_and_sizes() {
            const group = createTemporaryObject(itemGroup, root)
            const groupTitle = findChild(group, "groupTitle")
            compare(groupTitle.font.pixelSize, 14)
            fuzzyCompare(groupTitle.font.letterSpacing, 0.1, 0.02)
            compare(groupTitle.font.weight, Font.Medium)
            compare(groupTitle.font.family, "IBM Plex Sans")
            const rowTitle = findChild(group.rows[1], "rowTitle")
            compare(rowTitle.font.pixelSize, 16)
            fuzzyCompare(rowTitle.font.letterSpacing, 0.15, 0.02)
            compare(rowTitle.font.family, "IBM Plex Sans")
        }

        function test_pulling_a_list_past_its_top_asks_for_a_refresh() {
            const list = createTemporaryObject(refreshingList, root)
            refreshSpy.target = list
            refreshSpy.clear()
            mouseDrag(list, 200, 20, 0, 30) // a short pull springs back
            tryCompare(list, "contentY", 0)
            compare(refreshSpy.count, 0)
            mouseDrag(list, 200, 20, 0, 250)
            compare(refreshSpy.count, 1)
            list.refreshing = true
            tryCompare(list, "contentY", -48)
            verify(findChild(list, "refreshSpinner").visible)
            mouseDrag(list, 200, 20, 0, 250) // one refresh at a time
            compare(refreshSpy.count, 1)
            list.refreshing = false
            tryCompare(list, "contentY", 0)
            verify(!findChild(list, "refreshSpinner").visible)

            const plain = createTemporaryObject(itemList, root)
            refreshSpy.target = plain
            refreshSpy.clear()
            mouseDrag(plain, 200, 20, 0, 250)
            compare(plain.contentY, 0)
            compare(refreshSpy.count, 0)
        }

        function test_group_with_an_element_title_draws_it_unchanged() {
            const group = createTemporaryObject(elementTitledGroup, root)
            const made = findChild(group, "madeGroupTitle")
            verify(made !== null)
            verify(made.visible)
            verify(!findChild(group, "groupTitle").visible)
            compare(made.text, "Mixed Case") // no capitals for an element
        }

        function test_shimmer_takes_any_number_of_colours() {
            const s = createTemporaryObject(twoColourShimmer, root) // no warning for the missing three
            waitForRendering(s)
            compare(s.colorAt(0), "#101010")
            compare(s.colorAt(1), "#202020")
        }

        function test_qr_code_size() {
            const qr = createTemporaryObject(qrCode, root)
            compare(qr.width, 200)
            verify(qr.modules >= 21)
        }

        function test_orb_labels_and_darkness() {
            Theme.applyThemeChoice("dark", "default")
            const o = createTemporaryObject(orb, root)
            compare(o.Accessible.name, "Searching…")
            verify(o.dark)
            o.theme = "light"
            verify(!o.dark)
        }
    
        function test_selectable_text_selects_with_the_mouse_and_copies() {
            const t = createTemporaryObject(selectableText, root)
            waitForRendering(t)
            verify(t.readOnly)
            mousePress(t, 2, t.height / 2)
            mouseMove(t, 60, t.height / 2)
            mouseRelease(t, 60, t.height / 2)
            verify(t.selectedText.length > 0, "the drag selected nothing")
            verify("Copy this session id: abc-123".startsWith(t.selectedText))
            // What the Edit menu's Copy calls on the focused item.
            verify(typeof t.copy === "function")
            t.selectAll()
            compare(t.selectedText, "Copy this session id: abc-123")
            t.text = "A long line that must wrap rather than be cut off at the edge of its box"
            verify(t.lineCount > 1)
        }

        function test_text_elides_only_when_asked() {
            const t = createTemporaryObject(narrowText, root)
            compare(t.elide, Text.ElideNone)
            verify(!t.truncated)
            t.elide = Text.ElideRight
            verify(t.truncated)
        }

        function test_static_list_is_as_tall_as_its_content_and_never_scrolls() {
            const list = createTemporaryObject(itemListStatic, root)
            waitForRendering(list)
            verify(list.content.length === 1)
            compare(list.height, list.content[0].height + 16)
            verify(list.contentY === undefined) // not a scrolling area
            compare(list.color, Theme.color("groupped.background"))
        }

        function test_haptics_do_nothing_here() {
            Haptics.hapticsLight()
            Haptics.hapticsError()
        }
    
        function test_qr_code_and_orb_keep_the_item_basics() {
            // Children go into the QR code's own children list, and the orb takes Item states.
            const qr = createTemporaryObject(decoratedQr, root)
            verify(findChild(qr, "qrBadge") !== null)
            compare(qr.qrData, "hello")
            const o = createTemporaryObject(orbWithStates, root)
            o.state = "faded"
            compare(o.opacity, 0.5)
            compare(o.orbState, "listening")
            compare(o.Accessible.name, "Listening…")
        }
    }
}
