import QtQuick
import Tandry.Ui
import Tandry.Cards
import Tandry.Dev

// Message demos (/dev/messages-demo): a fixed set of sample messages of every kind, drawn by the message view.
// While the screen is shown the samples are a session in the client's store ("demo-messages-session"), read
// from there like any session; closing the screen takes them out. Nothing reaches a server.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property string title: "Message Demos"
    readonly property alias model: demo
    readonly property alias list: list

    color: Theme.colors.surface

    MessagesDemoModel { id: demo }
    Component.onCompleted: demo.show(client && client.storage ? client.storage : null)

    ListView {
        id: list
        objectName: "messagesList"
        anchors.fill: parent
        clip: true
        // Newest first, from the bottom up, as a session's messages are shown.
        verticalLayoutDirection: ListView.BottomToTop
        topMargin: 16
        bottomMargin: 16
        model: demo.messages
        delegate: Item {
            required property var message
            width: ListView.view.width
            height: card.height
            MessageView {
                id: card
                width: parent.width
                height: implicitHeight
                message: parent.message
                sessionId: demo.sessionId
            }
        }
    }
}
