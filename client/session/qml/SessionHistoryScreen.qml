import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Text
import Tandry.Session

// Every session by the day it was last updated, newest first (/session/recent).
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: history
    // Where a pressed row goes, for hosts without a navigator.
    signal openRequested(string sessionId)

    color: Theme.colors.groupped.background

    SessionHistoryModel {
        id: history
        storage: screen.client ? screen.client.storage : null
    }

    function open(sessionId) {
        if (client && client.navigator)
            client.navigator.navigateToSession(sessionId)
        openRequested(sessionId)
    }

    SessionInfoNotice {
        objectName: "emptyNotice"
        visible: history.empty
        icon: "ionicons/time-outline"
        title: Translations.t("sessionHistory.empty")
    }

    ListView {
        id: list
        objectName: "historyList"
        visible: !history.empty
        width: Math.min(parent.width, Typography.maxWidth)
        anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        // Through the alias: Qt 6.4's compiled QML loses a model bound to the id directly.
        model: screen.model
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        bottomMargin: 16
        keyNavigationEnabled: true
        activeFocusOnTab: true
        focus: true
        currentIndex: -1
        highlightFollowsCurrentItem: false
        QQC.ScrollBar.vertical: QQC.ScrollBar {}

        function step(from, direction) {
            let index = from + direction
            while (index >= 0 && index < count && history.rowKind(index) !== "session")
                index += direction
            return index >= 0 && index < count ? index : from
        }
        Keys.onDownPressed: currentIndex = step(currentIndex, 1)
        Keys.onUpPressed: currentIndex = step(currentIndex, -1)
        Keys.onReturnPressed: if (currentItem && currentItem.kind === "session") screen.open(currentItem.sessionId)
        Keys.onEnterPressed: if (currentItem && currentItem.kind === "session") screen.open(currentItem.sessionId)

        delegate: Item {
            id: row
            required property string kind
            required property string title
            required property string subtitle
            required property string sessionId
            required property string flavor
            required property bool groupFirst
            required property bool groupLast
            required property int index
            readonly property bool current: list.activeFocus && list.currentIndex === index
            objectName: kind === "heading" ? "heading" : "sessionRow"
            width: ListView.view.width
            height: kind === "heading" ? 44 : 72 + (groupLast ? 12 : 0)
            Accessible.role: kind === "heading" ? Accessible.Heading : Accessible.Button
            Accessible.name: title

            UiText {
                visible: row.kind === "heading"
                anchors { left: parent.left; bottom: parent.bottom; leftMargin: 24; bottomMargin: 8 }
                text: row.title
                textFormat: Text.PlainText
                face: Typography.header
                size: 14
                color: Theme.colors.groupped.sectionTitle
            }

            // The rows of one day form one card, 1 point apart.
            Rectangle {
                id: card
                visible: row.kind === "session"
                x: 16
                width: parent.width - 32
                height: 71
                y: 0
                radius: row.groupFirst || row.groupLast ? 12 : 0
                color: mouse.pressed ? Theme.colors.surfacePressed
                     : mouse.containsMouse || row.current ? Theme.colors.surfaceSelected : Theme.colors.surface
                border.width: row.current ? 1 : 0
                border.color: Theme.colors.textLink
                // Square off the corners that meet the next or previous row.
                Rectangle {
                    visible: !row.groupFirst && row.groupLast
                    width: parent.width; height: 12; color: parent.color
                }
                Rectangle {
                    visible: row.groupFirst && !row.groupLast
                    width: parent.width; height: 12; y: parent.height - 12; color: parent.color
                }

                SessionAvatar {
                    id: avatar
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    size: 48
                    sessionFlavor: row.flavor
                }
                Column {
                    anchors { left: avatar.right; leftMargin: 12; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    UiText {
                        width: parent.width
                        text: row.title
                        textFormat: Text.PlainText
                        face: Typography.header
                        size: 15
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                    UiText {
                        width: parent.width
                        text: row.subtitle
                        textFormat: Text.PlainText
                        size: 13
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        color: Theme.colors.textSecondary
                    }
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: screen.open(row.sessionId)
                }
            }
        }
    }
}
