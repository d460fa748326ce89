import QtQuick
import Tandry.Ui
import Tandry.Cards

// Under the user's bubble while the message has not reached the server: "Not sent" and a button that sends
// it again (or has the channel try at once); "Not saved on this device" and a button that tries again while
// it could not be kept here. Nothing is drawn while the message is on its way (and kept) or arrived.
Item {
    id: mark

    property var sync: null
    property string sessionId
    property string messageId

    readonly property bool shown: delivery.unsent || delivery.unsaved
    implicitWidth: marks.implicitWidth
    implicitHeight: shown ? marks.implicitHeight : 0
    visible: shown
    // The words and the button are made the first time they are needed (most bubbles never need them) and
    // then kept, hidden while the message is on its way.
    onShownChanged: if (shown) marks.active = true
    Component.onCompleted: if (shown) marks.active = true

    DeliveryMark {
        id: delivery
        sync: mark.sync
        sessionId: mark.sessionId
        messageId: mark.messageId
    }

    Loader {
        id: marks
        anchors.right: parent.right
        active: false
        sourceComponent: Row {
            spacing: 8

            Icon {
                name: "ionicons/alert-circle"
                size: 14
                color: Theme.colors.textDestructive
                anchors.verticalCenter: parent.verticalCenter
            }
            UiText {
                objectName: "unsentLabel"
                text: delivery.label
                textFormat: Text.PlainText
                size: 12
                color: Theme.colors.textDestructive
                anchors.verticalCenter: parent.verticalCenter
            }
            Rectangle {
                id: resend
                objectName: "resendButton"
                implicitWidth: resendText.implicitWidth + 16
                implicitHeight: resendText.implicitHeight + 8
                radius: 6
                color: resendArea.containsMouse ? Theme.colors.surfacePressed : "transparent"
                border.width: activeFocus ? 2 : 1
                border.color: activeFocus ? Theme.colors.textLink : Theme.colors.divider
                activeFocusOnTab: activeFocus || mark.shown
                Accessible.role: Accessible.Button
                Accessible.name: delivery.resendLabel
                Keys.onReturnPressed: delivery.resend()
                Keys.onEnterPressed: delivery.resend()
                Keys.onSpacePressed: delivery.resend()

                UiText {
                    id: resendText
                    anchors.centerIn: parent
                    text: delivery.resendLabel
                    textFormat: Text.PlainText
                    size: 12
                    weight: Font.DemiBold
                    color: Theme.colors.textLink
                }
                MouseArea {
                    id: resendArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: delivery.resend()
                }
            }
        }
    }
}
