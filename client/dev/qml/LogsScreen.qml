import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Dev
import Tandry.Markdown

// The log viewer (/dev/logs): the client's in-memory log, following every change, with test lines, copying
// and clearing. An empty log gets three first lines when the viewer opens.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property string title: "Logs"
    readonly property var feed: client && client.log ? client.log : ownFeed
    readonly property alias list: list

    color: Theme.colors.groupped.background

    // Without a client (a test, a preview) the viewer shows a log of its own.
    LogFeed { id: ownFeed }

    // The feed follows the log only while this viewer is in view. A hidden feed holds no lines: the rows'
    // states go by the lines only while they are followed, so that hiding changes no control.
    property var followed: null
    readonly property bool noLines: followed !== null && feed.count === 0
    function followWhileShown(shown) {
        const wanted = shown ? feed : null
        if (wanted === followed)
            return
        const before = followed
        if (wanted)
            wanted.show()
        followed = wanted
        if (before)
            before.hide()
    }
    onVisibleChanged: followWhileShown(visible)
    onFeedChanged: followWhileShown(visible)
    Component.onCompleted: {
        followWhileShown(visible)
        feed.seed()
    }
    Component.onDestruction: followWhileShown(false)

    function copyAll() {
        if (Clipboard.copy(feed.allText()))
            Modal.alert("Copied", feed.count + " log entries copied to clipboard")
        else
            Modal.alert("Error", "Failed to copy to clipboard")
    }
    function clearAll() {
        Modal.confirm("Clear Logs", "Are you sure you want to clear all logs?",
                      { confirmText: "Clear", destructive: true },
                      function (ok) { if (ok) screen.feed.clear() })
    }

    // 100 ms after the number of lines changes, the end comes into view.
    Connections {
        target: screen.feed
        function onCountChanged() { scrollLater.restart() }
    }
    Timer { id: scrollLater; interval: 100; onTriggered: list.positionViewAtEnd() }

    ListView {
        id: list
        objectName: "logList"
        anchors.fill: parent
        clip: true
        model: screen.feed
        boundsBehavior: Flickable.StopAtBounds
        QQC.ScrollBar.vertical: QQC.ScrollBar {}
        readonly property real cardWidth: Math.min(width, Typography.maxWidth) - 32

        header: Column {
            width: list.width
            ItemGroup {
                objectName: "logsGroup"
                title: "Logs (" + screen.feed.count + ")"
                ItemRow { objectName: "addTestLog"; title: "Add Test Log"; subtitle: "Add a test log entry with timestamp"; icon: "ionicons/add-circle-outline"; pressable: true; showChevron: false; onPressed: screen.feed.addTestEntry() }
                ItemRow { objectName: "copyLogs"; title: "Copy All Logs"; icon: "ionicons/copy-outline"; pressable: true; showChevron: false; disabled: screen.noLines; onPressed: screen.copyAll() }
                ItemRow { objectName: "clearLogs"; title: "Clear All Logs"; icon: "ionicons/trash-outline"; destructive: true; pressable: true; showChevron: false; disabled: screen.noLines; onPressed: screen.clearAll() }
            }
            Item { width: 1; height: 16 }
            // The top of the lines' card; with no lines, the whole card holds the empty state.
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: list.cardWidth
                height: screen.feed.count === 0 ? empty.implicitHeight + 48 : 12
                radius: 16
                color: Theme.colors.surface
                Rectangle { visible: screen.feed.count > 0; anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 8; color: parent.color }
                Column {
                    id: empty
                    objectName: "emptyLogs"
                    visible: screen.feed.count === 0
                    anchors.centerIn: parent
                    spacing: 8
                    Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "ionicons/document-text-outline"; size: 40; color: Theme.colors.textSecondary }
                    UiText { anchors.horizontalCenter: parent.horizontalCenter; text: "No logs yet"; size: 17; weight: Font.DemiBold }
                    UiText { anchors.horizontalCenter: parent.horizontalCenter; text: "Logs will appear here as they are generated"; size: 14; color: Theme.colors.textSecondary }
                }
            }
        }

        delegate: Rectangle {
            required property string line
            required property int index
            x: (list.width - width) / 2
            width: list.cardWidth
            height: lineText.implicitHeight + 12
            color: Theme.colors.surface
            SelectableText {
                id: lineText
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
                text: line
                face: Typography.mono
                size: 12
                wrapMode: Text.WrapAnywhere
            }
            Rectangle {
                visible: index < screen.feed.count - 1
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 16 }
                height: 1
                color: Theme.colors.divider
            }
        }

        footer: Item {
            width: list.width
            height: screen.feed.count > 0 ? 28 : 16
            Rectangle {
                visible: screen.feed.count > 0
                x: (list.width - width) / 2
                width: list.cardWidth
                height: 12
                radius: 16
                color: Theme.colors.surface
                Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 8; color: parent.color }
            }
        }
    }
}
