import QtQuick

// Becomes `shown` (and stays so) once `item` has appeared inside its window: checked on each frame the window
// draws until then (after the frame's layout, so that a block not yet placed does not count), so that remote
// images are fetched only when someone could see them.
QtObject {
    id: watcher

    property Item item: null
    property bool shown: false

    function check() {
        const w = item ? item.Window.window : null
        if (!w || !item.visible || item.width <= 0)
            return
        const p = item.mapToItem(null, 0, 0)
        if (p.y < w.height && p.y + Math.max(item.height, 1) > 0 && p.x < w.width && p.x + item.width > 0)
            shown = true
    }

    property Connections frames: Connections {
        target: watcher.shown || !watcher.item ? null : watcher.item.Window.window
        function onAfterAnimating() { watcher.check() }
    }
}
