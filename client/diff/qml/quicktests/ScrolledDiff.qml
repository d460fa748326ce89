import QtQuick
import Tandry.Ui
import Tandry.Diff

// A diff of a 3,000-line file with a change every 40 lines, in a window of fixed size, scrolled to `position`
// (0 to 1) of its length: the rows made for that place must draw as the whole diff would.
Rectangle {
    id: page

    property string themeId: "light"
    property real position: 0.5
    readonly property bool ready: diff.model.hunkCount > 0

    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: {
        Theme.applyThemeChoice(themeId, "default")
        let before = "", after = ""
        for (let n = 1; n <= 3000; ++n) {
            const line = "    const row" + n + " = table.lookup(\"key " + n + "\", { cached: true });\n"
            before += line
            after += n % 40 === 0 ? line.replace("cached: true", "cached: false, retries: 2") : line
        }
        diff.oldText = before
        diff.newText = after
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: diff.height + 48
        contentY: Math.max(0, (contentHeight - height) * page.position)
        DiffView {
            id: diff
            x: 24
            y: 24
            width: Math.min(flick.width - 48, 900)
        }
    }
}
