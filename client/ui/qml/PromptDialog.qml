import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui

// The prompt card: title, message, a text field and Cancel / OK in the link colour. Tab goes from the field to
// the buttons and back; Enter in the field answers its text.
FocusScope {
    id: dialog

    property var config: ({})
    // False while another dialog covers this one; back on top, typing goes to the field again.
    property bool onTop: true
    onOnTopChanged: if (onTop) focusTimer.restart()

    width: 270
    height: card.height
    focus: true

    SoftShadow { anchors.fill: card; radius: card.radius }

    Rectangle {
        id: card
        width: parent.width
        height: column.implicitHeight
        radius: 14
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.modal.border
        clip: true

        Column {
            id: column
            width: parent.width

            Column {
                width: parent.width
                padding: 16
                spacing: 8
                UiText {
                    width: parent.width - 32
                    text: dialog.config.title || ""
                    face: Typography.header
                    size: 17
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                UiText {
                    visible: (dialog.config.message || "") !== ""
                    width: parent.width - 32
                    text: dialog.config.message || ""
                    size: 13
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                QQC.TextField {
                    id: field
                    objectName: "promptField"
                    width: parent.width - 32
                    height: 36
                    // Set once: later changes to the dialog's description must not replace what was typed.
                    Component.onCompleted: text = dialog.config.defaultValue || ""
                    placeholderText: dialog.config.placeholder || ""
                    placeholderTextColor: Theme.colors.input.placeholder
                    color: Theme.colors.input.text
                    font: Typography.font(Typography.body, 15)
                    echoMode: dialog.config.secure ? TextInput.Password : TextInput.Normal
                    inputMethodHints: dialog.config.inputHints || Qt.ImhNone
                    // The ring of a field is its border, in the focus ring's colour while it has the keyboard.
                    background: Rectangle {
                        radius: 8
                        color: Theme.colors.input.background
                        border.width: field.activeFocus ? 2 : 1
                        border.color: field.activeFocus ? Theme.colors.primary : Theme.colors.divider
                    }
                    onAccepted: Modal.submitPrompt(text)
                    Keys.onEscapePressed: Modal.cancelPrompt()
                    focus: true
                    Timer { id: focusTimer; interval: 100; running: true; onTriggered: field.forceActiveFocus() }
                }
            }
            Rectangle { width: parent.width; height: 1; color: Theme.colors.divider }
            Row {
                width: parent.width
                Repeater {
                    model: [dialog.config.cancelText, dialog.config.confirmText]
                    Item {
                        width: column.width / 2
                        height: 44
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData || ""
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                                event.accepted = true
                                index === 1 ? Modal.submitPrompt(field.text) : Modal.cancelPrompt()
                            }
                        }
                        Rectangle { anchors.fill: parent; color: tap.pressed ? Theme.colors.divider : "transparent" }
                        FocusRing { anchors.margins: 3; radius: 8 }
                        Rectangle { visible: index > 0; width: 1; height: parent.height; color: Theme.colors.divider }
                        UiText {
                            anchors.centerIn: parent
                            text: modelData || ""
                            size: 17
                            face: index === 1 ? Typography.header : Typography.body
                            color: Theme.colors.textLink
                        }
                        MouseArea {
                            id: tap
                            objectName: "promptButton" + index
                            anchors.fill: parent
                            onClicked: index === 1 ? Modal.submitPrompt(field.text) : Modal.cancelPrompt()
                        }
                    }
                }
            }
        }
    }
}
