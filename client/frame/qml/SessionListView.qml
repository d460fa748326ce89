import QtQuick
import QtQuick.Controls
import Tandry.Ui
import Tandry.Frame

// The session list, virtualised: project headers and their cards of active sessions, then day headers and
// cards of finished sessions. On a wide window the open session's row is highlighted and a press opens a
// session at once; on a narrow one on release.
Item {
    id: view

    property var client: null
    property bool wide: false
    property real bottomSpace: 128
    readonly property var navigator: client ? client.navigator : null
    readonly property alias model: sessions
    readonly property alias list: list
    property bool primed: false

    SessionListModel {
        id: sessions
        storage: view.client ? view.client.storage : null
        selectedSessionId: view.wide && view.navigator ? view.navigator.selectedSessionId : ""
    }

    Spinner {
        objectName: "sessionListSpinner"
        anchors.centerIn: parent
        running: !view.model.ready
        visible: running
        width: 28; height: 28
    }

    // Made only once the list is known to be empty, not while it loads.
    Loader {
        anchors.fill: parent
        active: view.model.ready && view.model.count === 0
        sourceComponent: EmptySessions {
            client: view.client
            wide: view.wide
            anyMachineOnline: view.model.anyMachineOnline
        }
    }

    ListView {
        id: list
        objectName: "sessionList"
        anchors.fill: parent
        visible: view.model.ready && view.model.count > 0
        model: view.model
        clip: true
        reuseItems: true
        // Rows beyond the window are made only once the first screenful is out: a start waits for no row it
        // does not show.
        cacheBuffer: view.primed ? 400 : 0
        boundsBehavior: Flickable.StopAtBounds
        footer: Item { width: 1; height: view.bottomSpace }
        // By keyboard: Tab comes in on the first session, the arrow keys move between sessions (passing the
        // headers), Enter opens the one marked.
        activeFocusOnTab: true
        currentIndex: -1
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: true
        highlightMoveDuration: 0
        highlight: Item {
            z: 2
            // Around the marked card, which sits inside its row the way SessionCardRow places it.
            Item {
                readonly property var current: list.currentItem
                readonly property bool full: current ? current.kind === "active" : true
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, Typography.maxWidth) - 2 * (full ? 12 : 16)
                height: parent.height - (current && current.roundedBottom ? 12 : 1)
                FocusRing { anchors.margins: 0; shown: list.activeFocus && parent.current !== null; radius: parent.full ? 16 : 12 }
            }
        }
        onActiveFocusChanged: if (activeFocus && currentIndex < 0) currentIndex = view.model.sessionRowFrom(-1, 1)
        Keys.onDownPressed: currentIndex = view.model.sessionRowFrom(currentIndex, 1)
        Keys.onUpPressed: currentIndex = view.model.sessionRowFrom(currentIndex, -1)
        Keys.onReturnPressed: list.openCurrent()
        Keys.onEnterPressed: list.openCurrent()
        function openCurrent() {
            if (currentItem && currentItem.sessionId)
                view.open(currentItem.sessionId)
        }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Item {
            id: row
            required property int index
            required property string kind
            required property string key
            required property string sessionId
            required property string title
            required property string name
            required property string subtitle
            required property string flavor
            required property bool connected
            required property bool hasDraft
            required property string statusText
            required property string statusColor
            required property string statusDotColor
            required property bool isPulsing
            required property string state
            required property string taskBadge
            required property string machineName
            required property bool showMachine
            required property string timeText
            required property int gitAdded
            required property int gitRemoved
            required property string headFlavor
            required property bool roundedTop
            required property bool roundedBottom
            required property bool selected
            // A plain copy of the row for the row's component, so that it never reads a row the model dropped.
            readonly property var rowData: ({ kind: row.kind, key: row.key, sessionId: row.sessionId, title: row.title, name: row.name, subtitle: row.subtitle, flavor: row.flavor, connected: row.connected, hasDraft: row.hasDraft, statusText: row.statusText, statusColor: row.statusColor, statusDotColor: row.statusDotColor, isPulsing: row.isPulsing, state: row.state, taskBadge: row.taskBadge, machineName: row.machineName, showMachine: row.showMachine, timeText: row.timeText, gitAdded: row.gitAdded, gitRemoved: row.gitRemoved, headFlavor: row.headFlavor, roundedTop: row.roundedTop, roundedBottom: row.roundedBottom, selected: row.selected })
            width: ListView.view.width
            height: loader.item ? loader.item.implicitHeight : 0

            Loader {
                id: loader
                width: Math.min(parent.width, Typography.maxWidth)
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: row.kind === "project" ? projectHeader
                               : row.kind === "header" ? dayHeader
                               : row.kind === "active" ? (view.model.compact ? compactRow : activeRow)
                               : finishedRow
                onLoaded: item.rowData = Qt.binding(() => row.rowData)
            }
        }
    }

    // The frame after the first one that shows rows; the rows beyond the window follow.
    Connections {
        target: !view.primed && list.visible && list.count > 0 ? view.Window.window : null
        function onAfterAnimating() { Qt.callLater(() => { view.primed = true }) }
    }

    function open(sessionId) {
        if (navigator)
            navigator.navigateToSession(sessionId)
    }

    Component {
        id: dayHeader
        Item {
            id: dayItem
            property var rowData: ({})
            implicitHeight: 20 + label.implicitHeight + 8
            UiText {
                id: label
                x: 24
                y: 20
                text: dayItem.rowData ? dayItem.rowData.title || "" : ""
                face: Typography.defaultFace("semiBold")
                size: 14
                color: Theme.colors.groupped.sectionTitle
            }
        }
    }

    Component {
        id: projectHeader
        Item {
            property var rowData: ({})
            readonly property var d: rowData || ({})
            implicitHeight: 8 + Math.max(22, path.implicitHeight) + 6
            Row {
                id: leading
                x: 24
                y: 8
                spacing: 8
                width: parent.width - 48 - trailing.width - 8
                SessionAvatar {
                    visible: view.model.compact
                    size: 24
                    sessionFlavor: d.headFlavor || ""
                    anchors.verticalCenter: parent.verticalCenter
                }
                UiText {
                    id: path
                    text: d.title || ""
                    size: 14
                    color: Theme.colors.groupped.sectionTitle
                    elide: Text.ElideMiddle
                    width: parent.width - (view.model.compact ? 32 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Row {
                id: trailing
                anchors { right: parent.right; rightMargin: 24; verticalCenter: leading.verticalCenter }
                spacing: 8
                UiText { visible: text !== ""; text: d.timeText || ""; size: 13; color: Theme.colors.textSecondary }
                GitCounts { added: d.gitAdded || 0; removed: d.gitRemoved || 0; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }

    Component {
        id: activeRow
        SessionCardRow { list: view; full: true }
    }
    Component {
        id: compactRow
        SessionCardRow { list: view; full: true; compact: true }
    }
    Component {
        id: finishedRow
        SessionCardRow { list: view; full: false }
    }
}
