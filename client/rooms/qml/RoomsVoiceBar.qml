import QtQuick
import Tandry.Ui

// The Rooms voice agent while it runs for this thread: a dot, its name and what it does, and a stop button.
// It also keeps the open thread registered as the place the agent posts into.
Rectangle {
    id: bar

    property var voice: null // the Rooms voice agent (status, threadId, agentName, openThread, closeThread, stop)
    property string threadId
    property bool open: true // the thread is on screen
    property string registered
    readonly property string status: voice ? voice.status : "disconnected"
    readonly property bool runsHere: voice !== null && threadId !== "" && voice.threadId === threadId
                                     && (status === "connecting" || status === "connected")

    objectName: "roomsVoiceBar"
    visible: runsHere
    implicitHeight: visible ? 40 : 0
    radius: 10
    color: Theme.colors.rooms.surface1
    border.color: Theme.colors.rooms.divider

    function register() {
        const wanted = voice && open ? threadId : ""
        if (wanted === registered)
            return
        if (voice && registered !== "")
            voice.closeThread(registered)
        registered = wanted
        if (voice && wanted !== "")
            voice.openThread(wanted)
    }
    onVoiceChanged: register()
    onThreadIdChanged: register()
    onOpenChanged: register()
    Component.onCompleted: register()
    Component.onDestruction: if (voice && registered !== "") voice.closeThread(registered)

    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - stopButton.width - 28
        spacing: 8
        StatusDot {
            objectName: "roomsVoiceDot"
            color: bar.status === "connected" ? Theme.colors.rooms.green : Theme.colors.rooms.yellow
            isPulsing: bar.status === "connecting"
            size: 8
            anchors.verticalCenter: parent.verticalCenter
        }
        UiText {
            objectName: "roomsVoiceWords"
            width: parent.width - 16
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: (bar.voice ? bar.voice.agentName : "") + " "
                  + (bar.status === "connected" ? "is listening — full workspace in view" : "connecting…")
            size: 13
            color: Theme.colors.rooms.textDim
        }
    }
    IconButton {
        id: stopButton
        objectName: "roomsVoiceStop"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        icon: "ionicons/stop-circle-outline"
        name: "Stop voice"
        iconSize: 20
        color: Theme.colors.rooms.danger
        onClicked: bar.voice.stop()
    }
}
