import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Tools

// One message in full (/session/<id>/message/<messageId>): a tool call with its full view, its title and state
// handed to the frame's header; a text as plain words. A message that goes away takes the screen back.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: message
    // The screen's title: the tool's, for a frame that takes titles from its screens.
    readonly property string title: message.title
    readonly property bool isToolCall: message.found && message.kind === "tool-call"
    // The frame's header shows a tool call's icon, title and subtitle in the middle and its state on the right
    // (in place of its own "Message").
    readonly property Component headerTitle: isToolCall ? toolTitle : null
    readonly property Component headerRight: isToolCall ? toolStatus : null

    Component {
        id: toolTitle
        ToolHeader {
            icon: message.icon
            title: message.title
            subtitle: message.subtitle
        }
    }
    Component {
        id: toolStatus
        ToolStatusIndicator {
            objectName: "statusIndicator"
            mark: message.statusMark
        }
    }

    signal closed()

    color: Theme.colors.surface

    ToolMessageModel {
        id: message
        storage: screen.client ? screen.client.storage : null
        sync: screen.client ? screen.client.sync : null
        sessionId: screen.routeParams.id || ""
        messageId: screen.routeParams.messageId || ""
        onDisappeared: screen.goBack()
    }

    function goBack() {
        screen.closed()
        const navigator = screen.client ? screen.client.navigator : null
        // Only this screen leaves: when something else is already on top, it stays.
        if (navigator && String(navigator.currentPath).indexOf("/message/") >= 0)
            navigator.back()
    }

    // The body is drawn just after the screen appears, so that the push is not held up by a large view.
    property bool bodyReady: false
    Timer { interval: 10; running: true; onTriggered: screen.bodyReady = true }

    Spinner {
        objectName: "loading"
        anchors.centerIn: parent
        visible: !message.found
        width: 28
        height: 28
        color: Theme.colors.textSecondary
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        visible: message.found && screen.bodyReady && message.kind !== "agent-event"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 12
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // The keyboard scrolls the message too.
        focus: true
        function scrollBy(delta) {
            contentY = Math.max(0, Math.min(contentHeight - height, contentY + delta))
        }
        Keys.onUpPressed: scrollBy(-40)
        Keys.onDownPressed: scrollBy(40)
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
                scrollBy((event.key === Qt.Key_PageUp ? -1 : 1) * (height - 40))
                event.accepted = true
            } else if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                contentY = event.key === Qt.Key_Home ? 0 : Math.max(0, contentHeight - height)
                event.accepted = true
            }
        }
        QQC.ScrollBar.vertical: QQC.ScrollBar { policy: scroller.contentHeight > scroller.height ? QQC.ScrollBar.AsNeeded : QQC.ScrollBar.AlwaysOff }

        Column {
            id: column
            readonly property real sidePadding: screen.width > 700 ? 16 : 0
            y: 12
            x: Math.max(sidePadding, (scroller.width - width) / 2)
            width: Math.min(scroller.width - 2 * sidePadding, Typography.maxWidth)

            // A tool call: its own full view, else the generic one.
            Loader {
                active: message.kind === "tool-call"
                width: parent.width
                sourceComponent: Item {
                    width: column.width
                    implicitHeight: body.handled ? body.implicitHeight : generic.implicitHeight
                    ToolBody {
                        id: body
                        objectName: "toolBody"
                        visible: handled
                        // A narrow window keeps the views off the window's edges.
                        readonly property real inset: column.sidePadding === 0 ? 12 : 0
                        x: inset
                        width: parent.width - 2 * inset
                        tool: message.tool
                        metadata: message.metadata
                        sessionId: message.sessionId
                        messageId: message.messageId
                        children: message.children
                        client: screen.client
                        fullView: true
                    }
                    ToolFullView {
                        id: generic
                        objectName: "toolFullView"
                        visible: !body.handled
                        width: parent.width - (column.sidePadding > 0 ? 0 : 32)
                        x: column.sidePadding > 0 ? 0 : 16
                        tool: body.handled ? ({}) : message.tool
                        metadata: message.metadata
                        messages: message.children
                        client: screen.client
                    }
                }
            }
            // A text: the words as they are, not markdown.
            SelectableText {
                objectName: "plainText"
                visible: message.kind === "user-text" || message.kind === "agent-text"
                width: parent.width
                padding: 16
                text: visible ? message.text : ""
                size: 16
            }
        }
    }
}
