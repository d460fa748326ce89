import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Markdown

Item {
    id: root
    width: 700
    height: 900

    Component {
        id: viewComponent
        MarkdownView { width: 600 }
    }

    SignalSpy { id: optionSpy; signalName: "optionPressed" }

    // Makes its view over several frames, as a list makes the rows of its cache.
    Component {
        id: laterComponent
        Loader { asynchronous: true }
    }

    TestCase {
        name: "MarkdownView"
        when: windowShown

        function make(markdown, props) {
            const view = createTemporaryObject(viewComponent, root, Object.assign({ markdown: markdown }, props || {}))
            waitForRendering(view)
            return view
        }

        function findAll(item, test, out) {
            out = out || []
            if (test(item))
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                findAll(item.children[i], test, out)
            return out
        }

        function test_every_block_kind_is_drawn() {
            const view = make("# Title\ntext\n```js\nlet a = 1\n```\n---\n![x](data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==)\n"
                              + "<options>\n<option>Yes</option>\n</options>\n> quote\n1. one\n- two\n| a | b |\n|---|---|\n| 1 | 2 |")
            compare(view.blockCount, 10)
            verify(view.height > 300)
            // Every block took some room (the image is 280 points high).
            const loaders = findAll(view, (i) => i instanceof Loader)
            for (const l of loaders)
                verify(l.item && l.item.height > 0, "a block is drawn")
        }

        // A reply that grows past a few blocks while it streams goes on being drawn whole, by the list that
        // makes only the blocks in sight; cut back, it is drawn by the column again.
        function test_growing_reply_moves_to_the_list_and_back() {
            const lines = (n) => Array.from({ length: n }, (_, i) => "Line " + i).join("\n")
            const view = make(lines(5))
            const list = () => findAll(view, (i) => i.objectName === "markdownBlocks")[0] || null
            const texts = () => findAll(view, (i) => i.hasOwnProperty("textDocument")).map((e) => e.getText(0, e.length))
            compare(list(), null)
            compare(texts(), ["Line 0", "Line 1", "Line 2", "Line 3", "Line 4"])
            const shortHeight = view.height
            view.markdown = lines(200)
            compare(view.blockCount, 200)
            verify(list() !== null)
            tryVerify(() => view.height > shortHeight * 30)
            verify(texts().length < 100, "blocks made: " + texts().length)
            compare(texts()[0], "Line 0")
            view.markdown = lines(3)
            compare(view.blockCount, 3)
            tryVerify(() => list() === null || !list().visible)
            tryCompare(view, "height", shortHeight * 3 / 5)
            compare(texts(), ["Line 0", "Line 1", "Line 2"])
        }

        function test_empty_options_draw_nothing() {
            const view = make("<options>\nno option tags\n</options>")
            compare(view.blockCount, 0)
            compare(view.height, 0)
        }

        function test_images_load_only_once_on_screen() {
            const png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="
            let text = ""
            for (let i = 0; i < 60; ++i)
                text += "line " + i + "\n"
            const view = make(text + "![far](" + png + ")")
            // The pictures, not the image mark drawn in place of one that fails.
            const images = () => findAll(view, (i) => i instanceof Image && i.fillMode === Image.PreserveAspectFit
                                                      && !String(i.source).startsWith("image://tandry-icon/"))
            verify(view.height > root.height)
            // Below the window's sight its block may already be made, but its picture is not loaded.
            for (const image of images())
                compare(String(image.source), "")
            view.y = -(view.height - 300) // scrolled into sight
            tryVerify(() => images().length === 1 && String(images()[0].source).startsWith("data:image/png"))
        }

        function imageBlockOf(view) {
            return findAll(view, (i) => i.hasOwnProperty("failed") && i.hasOwnProperty("alt"))[0]
        }

        // A web image comes through the capped downloader: a real picture shows, a web page is refused with
        // the image mark and the alt text in its place.
        function test_remote_images_are_checked_pictures() {
            ignoreWarning(/Not an image \(text\/html\)/) // the image item's own report of the refused page
            const good = make("![a picture](" + imagePeer.url("/picture.png") + ")")
            const goodImage = findAll(good, (i) => i instanceof Image && i.fillMode === Image.PreserveAspectFit)[0]
            verify(String(goodImage.source).startsWith("image://remote/"))
            tryCompare(goodImage, "status", Image.Ready, 10000)
            compare(goodImage.implicitWidth, 4)

            const page = make("![not a picture](" + imagePeer.url("/page") + ")")
            const block = imageBlockOf(page)
            tryCompare(block, "failed", true, 10000)
            const texts = findAll(block, (i) => i.text === "not a picture" && i.visible)
            compare(texts.length, 1)
        }

        // An endless answer stops at the size limit; the block shows the failure.
        function test_a_huge_image_stops_at_the_limit() {
            ignoreWarning(/Larger than 32 MB/) // the image item's own report of the refused download
            const view = make("![huge](" + imagePeer.url("/endless") + ")")
            tryCompare(imageBlockOf(view), "failed", true, 30000)
            tryVerify(() => imagePeer.allClosed(), 10000)
        }

        // The download of an image whose row leaves (its view destroyed) is stopped.
        function test_a_destroyed_image_stops_downloading() {
            const before = imagePeer.requests()
            const view = make("![endless](" + imagePeer.url("/trickle") + ")")
            tryVerify(() => imagePeer.requests() === before + 1, 10000)
            view.destroy()
            tryVerify(() => imagePeer.allClosed(), 10000)
        }

        function test_unloadable_image_draws_nothing() {
            const view = make("![x](file:///etc/passwd)")
            compare(view.blockCount, 1)
            compare(view.height, 0)
        }

        function test_links_open_through_the_opener() {
            const view = make("Go to example.com/docs now")
            const before = linkRecorder.urls.length
            const edit = findAll(view, (i) => i.hasOwnProperty("textDocument"))[0]
            const x = edit.positionToRectangle(8).x + 10
            mouseClick(edit, x, edit.height / 2)
            tryCompare(linkRecorder.urls, "length", before + 1)
            compare(linkRecorder.urls[before], "https://example.com/docs")
        }

        function test_markup_in_the_text_stays_text() {
            const line = 'a <b>not bold</b> & <a href="javascript:alert(1)">x</a> <img src="http://x.io/p.png">'
            const view = make(line)
            const edit = findAll(view, (i) => i.hasOwnProperty("textDocument"))[0]
            compare(edit.getText(0, edit.length), line)
            compare(edit.hoveredLink, "")
        }

        // Runs of blanks inside text, list, quote, header and table spans are drawn as written.
        function test_blanks_inside_spans_stay() {
            const view = make("# Use  `git  log`\nrun  `git  log`  now\n- a  b\n1. c  d\n> e  f\n| g  h | i |\n|---|---|\n| j  k | l |")
            const texts = findAll(view, (i) => i.hasOwnProperty("textDocument") && i.visible)
                              .map((edit) => edit.getText(0, edit.length).replace(/\u00a0/g, "_"))
            for (const expected of ["Use  _git  log_", "run  _git  log_  now", "a  b", "c  d", "e  f", "g  h", "j  k"])
                verify(texts.some((t) => t.indexOf(expected) >= 0), "\"" + expected + "\" in " + JSON.stringify(texts))
        }

        // Option texts and a code block's language are labels: markup in them is shown, never followed or loaded.
        function test_markup_in_labels_stays_text() {
            const markup = '<a href="file:///etc/passwd">x</a><img src="http://x.io/p.png">'
            const view = make("<options>\n<option>" + markup + "</option>\n</options>\n```" + markup + "\nx\n```")
            const labels = findAll(view, (i) => i instanceof Text && i.text === markup)
            compare(labels.length, 2)
            for (const label of labels) {
                compare(label.linkAt(2, label.height / 2), "")
                verify(label.implicitWidth > 200, "the tags themselves are drawn")
            }
        }

        function test_code_copy_shows_copied_for_a_while() {
            const view = make("```py\nprint('hi')\n```")
            const copy = findChild(view, "codeCopy")
            verify(copy)
            compare(copy.copied, false)
            mouseClick(copy)
            compare(Clipboard.text(), "print('hi')")
            compare(copy.copied, true)
            compare(copy.Accessible.name, "Copied")
            tryCompare(copy, "copied", false, 2500)
            compare(copy.Accessible.name, "Copy")
        }

        function test_pressing_a_quote_copies_its_text() {
            const view = make("> first **bold**\n> second")
            const copy = findChild(view, "quoteCopy")
            // On the text itself, not only on the box around it.
            mouseClick(copy.parent, 40, 20)
            compare(Clipboard.text(), "first bold\nsecond")
            compare(copy.copied, true)
        }

        function test_options_are_buttons_when_pressable() {
            const view = make("<options>\n<option>Ship it</option>\n<option>Wait</option>\n</options>", { optionsPressable: true })
            optionSpy.target = view
            optionSpy.clear()
            const options = findAll(view, (i) => i.objectName === "option")
            compare(options.length, 2)
            mouseClick(options[1])
            compare(optionSpy.count, 1)
            compare(optionSpy.signalArguments[0][0], "Wait")
        }

        function test_plain_option_boxes_do_nothing() {
            const view = make("<options>\n<option>Ship it</option>\n</options>")
            optionSpy.target = view
            optionSpy.clear()
            mouseClick(findAll(view, (i) => i.objectName === "option")[0])
            compare(optionSpy.count, 0)
        }

        // A pressed player shows the embed host's player page in place of its thumbnail; the web engine is
        // loaded by that press, not before.
        function test_one_player_per_video_playing_in_place() {
            // The thumbnail and the player page from loopback, not YouTube.
            MarkdownFormat.thumbnailOrigin = imagePeer.url("")
            MarkdownFormat.embedOrigin = imagePeer.url("")
            verify(MarkdownFormat.embeddedPlayers, "the web engine can run here")
            const asked = imagePeer.requests()
            const view = make("https://youtu.be/dQw4w9WgXcQ and again https://www.youtube.com/watch?v=dQw4w9WgXcQ")
            const players = findAll(view, (i) => i.hasOwnProperty("videoId"))
            compare(players.length, 1)
            tryVerify(() => imagePeer.requests() === asked + 1, 10000) // one thumbnail for both links
            const thumbnail = findAll(players[0], (i) => i instanceof Image)[0]
            verify(String(thumbnail.source).startsWith("image://remote/")) // a web picture, capped as any
            tryCompare(thumbnail, "status", Image.Ready, 10000)
            verify(!imagePeer.webEngineLoaded(), "the web engine is loaded before any press")
            compare(players[0].frame, null)
            const opened = linkRecorder.urls.length
            mouseClick(players[0])
            tryVerify(() => players[0].frame !== null, 20000)
            const path = "/embed/dQw4w9WgXcQ?autoplay=1&playsinline=1&rel=0&modestbranding=1"
            compare(players[0].frame.url.toString(), imagePeer.url(path))
            tryCompare(players[0].frame, "loadProgress", 100, 30000)
            compare(imagePeer.paths().filter((p) => p.startsWith("/embed/")), [path])
            tryCompare(players[0].frame, "title", "player " + path, 10000)
            verify(imagePeer.webEngineLoaded())
            verify(!thumbnail.visible)
            compare(players[0].frame.width, players[0].width)
            compare(linkRecorder.urls.length, opened) // nothing went to the browser
        }

        function test_streamed_text_keeps_earlier_blocks() {
            const view = make("# Title\nfirst")
            const first = findAll(view, (i) => i instanceof Loader)[0].item
            view.markdown = "# Title\nfirst line\nsecond"
            waitForRendering(view)
            compare(view.blockCount, 3)
            compare(findAll(view, (i) => i instanceof Loader)[0].item, first)
        }

        // A long reply makes only the blocks its window shows, wherever it is scrolled, and a streamed
        // addition leaves the blocks made before it alone.
        function test_long_reply_makes_only_the_blocks_in_view() {
            let lines = []
            for (let i = 0; i < 3000; ++i)
                lines.push("Line " + i + " with **bold** and a link to example.com/" + i)
            const view = make(lines.join("\n"))
            compare(view.blockCount, 3000)
            const made = () => findAll(view, (i) => i instanceof Loader)
            verify(made().length > 0 && made().length < 100, "blocks made: " + made().length)
            verify(made().every((l) => l.status === Loader.Ready && l.item.height > 0))
            verify(view.height > 3000 * 24)
            const texts = () => findAll(view, (i) => i.hasOwnProperty("textDocument")).map((e) => e.getText(0, e.length))
            compare(texts()[0].indexOf("Line 0 "), 0)
            // Scrolled to the middle by whatever holds the view.
            // (Held there: the view's height moves as the blocks' estimate is corrected.)
            tryVerify(() => {
                view.y = -view.height / 2
                return texts().some((t) => t.startsWith("Line 1500 "))
            }, 20000)
            // The blocks scrolled away are let go.
            tryVerify(() => !texts().some((t) => t.startsWith("Line 0 ")), 20000)
            verify(made().length < 100)
            // Followed at its end while it streams: another line adds a block, and the view still makes only
            // the blocks in sight.
            const edits = () => findAll(view, (i) => i.hasOwnProperty("textDocument"))
            tryVerify(() => {
                view.y = Math.min(0, root.height - view.height)
                return edits().some((e) => e.getText(0, e.length).startsWith("Line 2999 "))
            })
            view.markdown = view.markdown + "\nLine 3000"
            compare(view.blockCount, 3001)
            tryVerify(() => {
                view.y = Math.min(0, root.height - view.height)
                return edits().some((e) => e.getText(0, e.length) === "Line 3000")
            })
            verify(made().length < 100)
        }

        // Read in the middle of a long reply while it streams on: the blocks in sight stay made (a selection in
        // them stays) and stay where they are, however the estimate of the blocks not made moves.
        function test_streaming_leaves_the_blocks_in_sight_in_place() {
            let lines = []
            for (let i = 0; i < 2000; ++i)
                lines.push(i % 7 === 0 ? "Para " + i + " " + "words that wrap over several lines ".repeat(12)
                                       : "Line " + i)
            const view = make(lines.join("\n"))
            view.y = -view.height / 2
            const edits = () => findAll(view, (i) => i.hasOwnProperty("textDocument"))
            const inSight = () => edits().filter((e) => {
                const top = e.mapToItem(root, 0, 0).y
                return top > 100 && top + e.height < root.height - 100
            })
            tryVerify(() => inSight().length > 3)
            waitForRendering(view)
            const read = inSight()[1]
            const text = read.getText(0, read.length)
            // Blocks above may still be finishing their layout on a busy machine: the reader's place is taken once
            // it has held still for a few checks.
            let top = read.mapToItem(root, 0, 0).y
            let still = 0
            tryVerify(() => {
                const now = read.mapToItem(root, 0, 0).y
                still = Math.abs(now - top) < 0.5 ? still + 1 : 0
                top = now
                return still >= 4
            }, 10000, "the blocks in sight settle")
            read.select(0, 4)
            for (let n = 0; n < 12; ++n) {
                view.markdown = view.markdown + (n % 3 === 2 ? "\n" : " and more ").concat("streamed " + n + " ")
                    + (n % 4 === 0 ? "\n```js\nlet a = " + n + "\n```" : "")
                // An addition out of sight may draw nothing new: no frame to wait long for.
                waitForRendering(view, 300)
                verify(edits().indexOf(read) >= 0, "the block read was made again after addition " + n)
                compare(read.getText(0, read.length), text)
                fuzzyCompare(read.mapToItem(root, 0, 0).y, top, 1)
                compare(read.selectedText, text.substring(0, 4))
            }
        }

        // The texts of the table's cells drawn whole inside the table (which clips what is outside its rows).
        function shownCells(table) {
            const clip = findAll(table, (i) => i instanceof Flickable)[0]
            return findAll(table, (i) => i.hasOwnProperty("textDocument")).filter((cell) => {
                const top = cell.mapToItem(clip, 0, 0).y
                return cell.visible && cell.width > 0 && top >= 0 && top + cell.height <= clip.height
            }).map((cell) => cell.getText(0, cell.length))
        }

        // A reply made over several frames, its table last: every cell is drawn, each row as tall as its cells.
        function test_a_table_made_over_frames_shows_every_cell() {
            const reply = "Here is what changed:\n| Case | Before | After |\n|---|---:|---:|\n| run | 12.4 ms | 0.3 ms |\n"
                          + "| burst | 610 ms | 14 ms |"
            const loader = createTemporaryObject(laterComponent, root, { width: 600 })
            loader.setSource("qrc:/qt/qml/Tandry/Markdown/MarkdownView.qml", { markdown: reply, width: 600 })
            tryCompare(loader, "status", Loader.Ready)
            waitForRendering(loader.item)
            const table = findAll(loader.item, (i) => i.hasOwnProperty("layoutFor"))[0]
            compare(shownCells(table).sort(),
                    ["Case", "Before", "After", "run", "12.4 ms", "0.3 ms", "burst", "610 ms", "14 ms"].sort())
        }

        function test_wide_table_scrolls_sideways() {
            const cell = "supercalifragilisticexpialidocious"
            const view = make("| " + [1, 2, 3, 4].map(() => cell).join(" | ") + " |\n|-|-|-|-|\n| x | y | z | w |")
            const table = findAll(view, (i) => i.hasOwnProperty("layoutFor"))[0]
            verify(table.tableWidth > view.width, "too wide: " + table.tableWidth)
            const flick = findAll(table, (i) => i instanceof Flickable)[0]
            verify(flick.interactive)
        }
    }
}
