import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Voice

// The running voice conversation: a status dot, the microphone and the status in words. Across the main
// view ("full", 32 high, "Tap to end" on the right) or under the sidebar's segments ("sidebar": smaller, with
// a close mark). Tapping it, or Return on it, ends a conversation that connects or runs. After a failed
// start it keeps saying so until the user tries again or dismisses it.
Rectangle {
    id: bar

    property string variant: "full"
    property var client: null
    // Set directly by tests and pictures; else the store's.
    property string status: client && client.storage ? client.storage.realtimeStatus || "" : ""
    readonly property bool full: variant === "full"
    readonly property string words: VoiceRules.barText(status)
    readonly property color tone: status === "connecting" || status === "connected" || status === "error"
                                  ? Theme.color("status." + status) : Theme.colors.textSecondary

    objectName: "voiceBar"
    visible: words !== ""
    implicitHeight: visible ? (full ? 32 : 28) : 0
    radius: full ? 0 : 8
    color: Qt.rgba(tone.r, tone.g, tone.b, Theme.dark ? 0.22 : 0.12)

    readonly property bool failed: VoiceRules.barFailed(status)
    // A failed start for a session can be tried again; one for Rooms is started again from its screen.
    readonly property bool canRetry: failed && client && client.voice && client.voice.assistant
                                     ? client.voice.assistant.canRetry === true : false

    function stop() {
        if (!VoiceRules.barStops(status))
            return
        if (client && client.voice)
            client.voice.stop()
    }
    // Leaves a failed start behind: no conversation, the bar goes.
    function dismiss() {
        if (failed && client && client.voice)
            client.voice.stop()
    }
    function retry() {
        if (canRetry)
            client.voice.assistant.retry()
    }

    PressArea {
        id: press
        name: bar.full ? bar.words + ", tap to end" : bar.words
        radius: bar.radius
        enabled: VoiceRules.barStops(bar.status)
        onActivated: bar.stop()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.full ? 16 : 10
        anchors.rightMargin: bar.full ? 16 : 4
        spacing: 6

        StatusDot {
            objectName: "voiceDot"
            color: bar.tone
            isPulsing: bar.status === "connecting"
            size: 8
            Layout.alignment: Qt.AlignVCenter
        }
        Icon {
            name: "ionicons/mic"
            color: bar.tone
            size: bar.full ? 16 : 14
            Layout.alignment: Qt.AlignVCenter
        }
        UiText {
            objectName: "voiceWords"
            text: bar.words
            color: bar.tone
            size: bar.full ? 14 : 12
            weight: Font.DemiBold
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
        UiText {
            objectName: "tapToEnd"
            visible: bar.full && VoiceRules.barStops(bar.status)
            text: "Tap to end"
            color: Theme.colors.textSecondary
            size: 12
            Layout.alignment: Qt.AlignVCenter
        }
        IconButton {
            objectName: "voiceRetry"
            visible: bar.canRetry
            icon: "ionicons/refresh"
            name: "Try voice again"
            iconSize: 16
            color: bar.tone
            Layout.alignment: Qt.AlignVCenter
            onClicked: bar.retry()
        }
        IconButton {
            objectName: "voiceDismiss"
            visible: bar.failed
            icon: "ionicons/close"
            name: "Dismiss"
            iconSize: 16
            color: Theme.colors.textSecondary
            Layout.alignment: Qt.AlignVCenter
            onClicked: bar.dismiss()
        }
        IconButton {
            objectName: "voiceClose"
            visible: !bar.full && VoiceRules.barStops(bar.status)
            icon: "ionicons/close"
            name: "End voice conversation"
            iconSize: 16
            color: Theme.colors.textSecondary
            Layout.alignment: Qt.AlignVCenter
            onClicked: bar.stop()
        }
    }
}
