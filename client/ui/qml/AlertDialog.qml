import QtQuick
import Tandry.Ui

// The alert / confirmation card: title, message and buttons (side by side up to two, else stacked). The
// keyboard starts on the default button, which Enter runs; Tab goes from button to button.
FocusScope {
    id: dialog

    property var config: ({})
    readonly property var buttons: config.buttons || []
    readonly property bool stacked: config.stacked === true
    readonly property int defaultButton: config.defaultButton === undefined ? -1 : config.defaultButton

    focus: true
    Keys.onReturnPressed: if (defaultButton >= 0) Modal.pressButton(defaultButton)
    Keys.onEnterPressed: if (defaultButton >= 0) Modal.pressButton(defaultButton)

    width: 270
    height: card.height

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
                spacing: 4
                // Titles and messages can carry text from elsewhere (a file's read error): never markup.
                UiText {
                    objectName: "alertTitle"
                    width: parent.width - 32
                    text: dialog.config.title || ""
                    textFormat: Text.PlainText
                    face: Typography.header
                    size: 17
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                UiText {
                    visible: (dialog.config.message || "") !== ""
                    width: parent.width - 32
                    objectName: "alertMessage"
                    text: dialog.config.message || ""
                    textFormat: Text.PlainText
                    size: 13
                    lineHeight: 18
                    lineHeightMode: Text.FixedHeight
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
            Rectangle { width: parent.width; height: 1; color: Theme.colors.divider }

            Grid {
                width: parent.width
                columns: dialog.stacked ? 1 : Math.max(1, dialog.buttons.length)
                Repeater {
                    model: dialog.buttons
                    Item {
                        width: dialog.stacked ? column.width : column.width / dialog.buttons.length
                        height: 44
                        activeFocusOnTab: true
                        focus: index === dialog.defaultButton
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.text || ""
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                                event.accepted = true
                                Modal.pressButton(index)
                            }
                        }
                        Rectangle {
                            anchors.fill: parent
                            color: tap.pressed ? Theme.colors.divider : "transparent"
                        }
                        FocusRing { anchors.margins: 3; radius: 8 }
                        Rectangle { // separator before every button but the first
                            visible: index > 0
                            width: dialog.stacked ? parent.width : 1
                            height: dialog.stacked ? 1 : parent.height
                            color: Theme.colors.divider
                        }
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            x: dialog.stacked ? 16 : (parent.width - width) / 2
                            spacing: 6
                            Icon {
                                visible: (modelData.icon || "") !== ""
                                name: modelData.icon || ""
                                size: 18
                                color: label.color
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            UiText {
                                id: label
                                text: modelData.text || ""
                                size: 17
                                face: modelData.style === "default" ? Typography.header : Typography.body
                                color: modelData.style === "destructive" ? Theme.colors.textDestructive
                                     : modelData.style === "cancel" ? Theme.colors.textSecondary : Theme.colors.text
                            }
                        }
                        MouseArea {
                            id: tap
                            objectName: "modalButton" + index
                            anchors.fill: parent
                            onClicked: Modal.pressButton(index)
                        }
                    }
                }
            }
        }
    }
}
