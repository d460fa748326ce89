import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Tandry.Ui

// The inverted list test (/dev/inverted-list): a chat-like list growing from the bottom with a composer,
// fixed or animated bottom padding, and a header and footer.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property string title: "Inverted List Test"
    property bool animatedPadding: false
    readonly property alias list: list

    color: Theme.colors.groupped.background

    ListModel { id: messages }

    function send() {
        const text = composer.value.trim()
        if (text === "")
            return
        messages.insert(0, { text: text, at: new Date().toLocaleTimeString(Qt.locale(), Locale.ShortFormat) })
        composer.value = ""
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ToggleRow {
            objectName: "paddingToggle"
            Layout.fillWidth: true
            title: "Animated padding"
            subtitle: screen.animatedPadding ? "The bottom padding animates" : "Fixed bottom padding"
            checked: screen.animatedPadding
            onToggled: (on) => screen.animatedPadding = on
        }

        ListView {
            id: list
            objectName: "invertedList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            verticalLayoutDirection: ListView.BottomToTop
            model: messages
            spacing: 8
            bottomMargin: screen.animatedPadding ? paddingAnimation.value : 12
            topMargin: 12
            // In a bottom-to-top list the header sits at the bottom, next to the composer.
            header: UiText { width: list.width; horizontalAlignment: Text.AlignHCenter; text: "Newest at the bottom"; size: 12; color: Theme.colors.textSecondary; topPadding: 4; bottomPadding: 4 }
            footer: UiText { width: list.width; horizontalAlignment: Text.AlignHCenter; text: messages.count > 0 ? "Start of the conversation" : ""; size: 12; color: Theme.colors.textSecondary; topPadding: 4; bottomPadding: 4 }
            delegate: Item {
                required property string text
                required property string at
                width: list.width
                height: bubble.height
                Rectangle {
                    id: bubble
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    width: Math.min(bubbleText.implicitWidth + 24, list.width * 0.75)
                    height: bubbleText.implicitHeight + time.implicitHeight + 16
                    radius: 14
                    color: Theme.colors.surface
                    SelectableText { id: bubbleText; x: 12; y: 8; width: parent.width - 24; text: parent.parent.text; wrapMode: Text.Wrap; size: 15 }
                    UiText { id: time; anchors { right: parent.right; rightMargin: 12; top: bubbleText.bottom } text: parent.parent.at; size: 11; color: Theme.colors.textSecondary }
                }
            }
            UiText {
                objectName: "emptyState"
                visible: messages.count === 0
                anchors.centerIn: parent
                text: "No messages yet. Type something below!"
                color: Theme.colors.textSecondary
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: composer.height + 20
            color: Theme.colors.surface
            FocusRing { shown: composer.textArea.activeFocus; anchors.margins: 3; radius: 8 }
            RowLayout {
                anchors { fill: parent; leftMargin: 16; rightMargin: 12; topMargin: 10; bottomMargin: 10 }
                spacing: 8
                MultiTextInput {
                    id: composer
                    objectName: "composer"
                    Layout.fillWidth: true
                    placeholder: "Type a message"
                    keyPressHandler: function (event) {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !event.shiftKey) {
                            screen.send()
                            return true
                        }
                        return false
                    }
                }
                RoundButton { objectName: "send"; title: "Send"; size: "normal"; disabled: composer.value.trim() === ""; onPressed: screen.send() }
            }
        }
    }

    // The padding under the newest message breathes while "Animated padding" is on.
    QtObject {
        id: paddingAnimation
        property real value: 12
        property var anim: SequentialAnimation {
            running: screen.animatedPadding
            loops: Animation.Infinite
            NumberAnimation { target: paddingAnimation; property: "value"; to: 48; duration: 600; easing.type: Easing.InOutQuad }
            NumberAnimation { target: paddingAnimation; property: "value"; to: 12; duration: 600; easing.type: Easing.InOutQuad }
        }
    }
}
