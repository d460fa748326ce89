import QtQuick

// Watches the presses on what it covers without taking them, so the buttons and text under it still get their
// clicks: a press held for `ms` without moving says held(); pressStarted() says a press began here.
Item {
    id: watcher

    property int ms: 400
    readonly property bool pressed: point.active
    signal held()
    signal pressStarted()

    anchors.fill: parent

    PointHandler {
        id: point
        onActiveChanged: if (active) watcher.pressStarted()
    }
    Timer {
        interval: watcher.ms
        running: point.active
        onTriggered: {
            // A press that became a drag or a scroll is no hold.
            const dx = point.point.position.x - point.point.pressPosition.x
            const dy = point.point.position.y - point.point.pressPosition.y
            if (Math.hypot(dx, dy) <= Qt.styleHints.startDragDistance)
                watcher.held()
        }
    }
}
