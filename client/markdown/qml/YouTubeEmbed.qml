import QtQuick
import Tandry.Ui
import Tandry.Markdown

// A video link as its thumbnail with a play button. The program embeds no web engine: pressing it opens the
// video's page in the system browser, through the program's opener.
Item {
    id: embed

    property string videoId

    implicitHeight: width * 9 / 16 + 12

    OnScreen { id: onScreen; item: embed }

    Rectangle {
        y: 6
        width: parent.width
        height: parent.width * 9 / 16
        radius: 12
        color: "black"
        clip: true

        Image {
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            source: embed.videoId !== "" && onScreen.shown ? MarkdownFormat.imageSource(MarkdownFormat.youTubeThumbnail(embed.videoId)) : ""
        }
        Rectangle {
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
            name: "Play on YouTube"
            tip: true
            onActivated: Links.open(MarkdownFormat.youTubeWatchUrl(embed.videoId))
        }
    }
}
