import QtQuick
import Tandry.Ui
import Tandry.Markdown

// A video link as its thumbnail with a play button. Pressing it replaces the thumbnail with the video service's
// player page, in a web view made only then (the web engine costs nothing until a player is pressed). Where the
// web engine cannot run, the press opens the video's page in the system browser instead.
Item {
    id: embed

    property string videoId
    property bool playing: false
    // The player page's web view once pressed, else null.
    readonly property Item frame: frameLoader.item
    // The page asked for full screen: the player then covers the whole window.
    readonly property bool fullScreen: frame !== null && frame.isFullScreen === true

    implicitHeight: width * 9 / 16 + 12

    function play() {
        if (!MarkdownFormat.embeddedPlayers) {
            Links.open(MarkdownFormat.youTubeWatchUrl(embed.videoId))
            return
        }
        embed.playing = true
    }

    OnScreen { id: onScreen; item: embed }

    Rectangle {
        id: box
        y: 6
        width: parent.width
        height: parent.width * 9 / 16
        radius: 12
        color: "black"
        clip: true

        Image {
            anchors.fill: parent
            visible: !embed.playing
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            source: embed.videoId !== "" && onScreen.shown && !embed.playing
                    ? MarkdownFormat.youTubeThumbnail(embed.videoId) : ""
        }
        Rectangle {
            visible: !embed.playing
            anchors.centerIn: parent
            width: 56
            height: 56
            radius: 28
            color: Qt.rgba(0, 0, 0, 0.55)
            Icon {
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: 2
                name: "ionicons/play"
                color: "white"
                size: 26
            }
        }
        PressArea {
            objectName: "playVideo"
            visible: !embed.playing
            enabled: !embed.playing
            name: "Play video"
            tip: true
            radius: box.radius
            onActivated: embed.play()
        }
    }

    // Its own file, so that nothing imports the web engine before a press.
    Loader {
        id: frameLoader
        parent: embed.fullScreen && embed.Window.window ? embed.Window.window.contentItem : box
        anchors.fill: parent
        z: embed.fullScreen ? 1000 : 0
        active: embed.playing
        source: embed.playing ? Qt.resolvedUrl("YouTubePlayerFrame.qml") : ""
        onLoaded: {
            item.url = MarkdownFormat.youTubeEmbedUrl(embed.videoId)
            item.forceActiveFocus()
        }
    }
}
