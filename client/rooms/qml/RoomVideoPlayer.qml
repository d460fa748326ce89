import QtQuick
import QtQuick.Controls as QQC
import QtMultimedia
import Tandry.Ui

// A video of a message, played in place at 220 by 160 with the usual controls: play and pause, the position
// to seek, the time, sound on and off. Nothing is fetched until play is first pressed.
Rectangle {
    id: player

    property url source
    // Set by the first press of play; from then on the video is loaded.
    property bool started: false
    readonly property alias media: media
    readonly property bool playing: media.playbackState === MediaPlayer.PlayingState
    readonly property bool failed: media.error !== MediaPlayer.NoError
    readonly property bool controlsShown: !playing || hover.hovered || controls.activeFocus || seek.pressed

    width: 220
    height: 160
    radius: 8
    color: "black"
    border.color: Theme.colors.rooms.divider
    clip: true

    function toggle() {
        if (!started) {
            started = true
            media.source = source
        }
        if (playing)
            media.pause()
        else
            media.play()
    }
    function clock(ms) {
        const seconds = Math.max(0, Math.floor(ms / 1000))
        const s = seconds % 60
        return Math.floor(seconds / 60) + ":" + (s < 10 ? "0" : "") + s
    }

    MediaPlayer {
        id: media
        videoOutput: output
        audioOutput: AudioOutput { id: sound }
    }
    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
    }
    HoverHandler { id: hover }

    // Before the first play, and whenever it is paused with nothing on screen yet: one big play button.
    Rectangle {
        visible: !player.started && !player.failed
        anchors.centerIn: parent
        width: 48
        height: 48
        radius: 24
        color: Qt.rgba(0, 0, 0, 0.55)
        border.color: Qt.rgba(1, 1, 1, 0.7)
        Icon { anchors.centerIn: parent; anchors.horizontalCenterOffset: 2; name: "ionicons/play"; size: 22; color: "white" }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: player.toggle() }
    }
    UiText {
        visible: player.failed
        anchors.centerIn: parent
        width: parent.width - 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "This video cannot be played."
        size: 13
        color: "white"
    }

    FocusScope {
        id: controls
        objectName: "videoControls"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 34
        opacity: player.controlsShown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.55) }
        Row {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 6
            spacing: 2
            IconButton {
                objectName: "playButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                iconSize: 16
                icon: player.playing ? "ionicons/pause" : "ionicons/play"
                name: player.playing ? "Pause" : "Play"
                color: "white"
                enabled: !player.failed
                onClicked: player.toggle()
            }
            QQC.Slider {
                id: seek
                objectName: "seekBar"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28 - 28 - time.width - 10
                height: 28
                from: 0
                to: Math.max(1, media.duration)
                value: media.position
                enabled: player.started && media.seekable
                Accessible.name: "Position"
                onMoved: media.position = value
                FocusRing { radius: 8 }
                // A thin line with a small knob, as a player's own controls draw them.
                background: Rectangle {
                    x: seek.leftPadding
                    y: seek.topPadding + seek.availableHeight / 2 - height / 2
                    width: seek.availableWidth
                    height: 3
                    radius: 1.5
                    color: Qt.rgba(1, 1, 1, 0.35)
                    Rectangle { width: seek.visualPosition * parent.width; height: parent.height; radius: 1.5; color: "white" }
                }
                handle: Rectangle {
                    x: seek.leftPadding + seek.visualPosition * (seek.availableWidth - width)
                    y: seek.topPadding + seek.availableHeight / 2 - height / 2
                    width: 12
                    height: 12
                    radius: 6
                    color: "white"
                    opacity: seek.enabled ? 1 : 0.6
                }
            }
            UiText {
                id: time
                anchors.verticalCenter: parent.verticalCenter
                text: player.clock(media.position) + " / " + player.clock(media.duration)
                size: 11
                color: "white"
            }
            IconButton {
                objectName: "muteButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                iconSize: 16
                icon: sound.muted ? "ionicons/volume-mute-outline" : "ionicons/volume-high-outline"
                name: sound.muted ? "Sound on" : "Sound off"
                color: "white"
                onClicked: sound.muted = !sound.muted
            }
        }
    }
    Keys.onSpacePressed: player.toggle()
}
