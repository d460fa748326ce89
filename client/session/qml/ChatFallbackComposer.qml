import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text

// A plain composer for while the full one is not built in: the session's status line, a growing text field
// (Enter sends, Shift+Enter makes a new line, Escape stops a working agent) and a send button.
Rectangle {
    id: composer

    property string value
    property string placeholder
    property string statusText
    property color statusColor: Theme.colors.textSecondary
    property color statusDotColor: "#999999"
    property bool statusPulsing: false
    // Escape stops the agent while it works.
    property bool canAbort: false
    signal send()
    signal abort()
    signal changeText(string text)

    function focusInput() { field.focusField() }
    function blurInput() { field.blur() }

    implicitHeight: column.implicitHeight + 16
    color: "transparent"

    onValueChanged: if (field.value !== value) field.value = value

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 4 }
        spacing: 6

        RowLayout {
            visible: composer.statusText !== ""
            Layout.leftMargin: 14
            spacing: 6
            StatusDot { Layout.preferredWidth: 7; Layout.preferredHeight: 7; color: composer.statusDotColor; isPulsing: composer.statusPulsing; size: 7 }
            UiText { objectName: "composerStatus"; text: composer.statusText; size: 12; color: composer.statusColor }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Math.max(48, field.implicitHeight + 20)
            radius: 22
            color: Theme.colors.input.background
            border.width: 1
            border.color: field.textArea.activeFocus ? Theme.colors.textLink : Theme.colors.divider

            MultiTextInput {
                id: field
                objectName: "fallbackComposerField"
                anchors { left: parent.left; right: sendButton.left; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 8 }
                placeholder: composer.placeholder
                maxHeight: 200
                keyPressHandler: function(key) {
                    if ((key.key === Qt.Key_Return || key.key === Qt.Key_Enter) && !key.shiftKey) {
                        composer.send()
                        return true
                    }
                    if (key.key === Qt.Key_Escape && composer.canAbort) {
                        composer.abort()
                        return true
                    }
                    return false
                }
                onTextEdited: (text) => composer.changeText(text)
            }

            Rectangle {
                id: sendButton
                objectName: "fallbackSendButton"
                readonly property bool enabledToSend: composer.value.trim() !== ""
                anchors { right: parent.right; rightMargin: 8; bottom: parent.bottom; bottomMargin: 8 }
                width: 32; height: 32; radius: 16
                color: enabledToSend ? Theme.colors.textLink : Theme.colors.surfaceHighest
                Icon { anchors.centerIn: parent; name: "ionicons/arrow-up"; size: 18; color: sendButton.enabledToSend ? "white" : Theme.colors.textSecondary }
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; enabled: sendButton.enabledToSend; onClicked: composer.send() }
            }
        }
    }
}
