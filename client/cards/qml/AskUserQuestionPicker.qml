import QtQuick
import Tandry.Ui
import Tandry.Cards

// The question tool's multiple-choice questions, answered with "Send answer".
Column {
    id: picker
    objectName: "questionPicker"

    property string permissionId
    property string sessionId
    property string status
    property var toolInput: null
    property var client: null
    readonly property alias answers: pickerModel

    signal answerSent()
    // Tab past the last control (true) or Shift+Tab before the first (false): whether the keyboard was taken
    // elsewhere; otherwise the window's Tab order goes on.
    property var leave: null

    function firstStop() {
        const first = pickerModel.pending ? findOption(0, 0) : null
        return first || (sendButton.visible ? sendButton : null)
    }
    function findOption(question, option) {
        const block = questionBlocks.itemAt(question)
        return block ? block.optionAt(option) : null
    }
    function send() {
        if (!pickerModel.canSend)
            return
        pickerModel.send()
        picker.answerSent()
    }

    visible: pickerModel.questions.length > 0
    padding: 12
    spacing: 16

    QuestionPickerModel {
        id: pickerModel
        sync: picker.client ? picker.client.sync : null
        sessionId: picker.sessionId
        permissionId: picker.permissionId
        status: picker.status
        toolInput: picker.toolInput
    }

    Repeater {
        id: questionBlocks
        model: pickerModel.questions
        delegate: Column {
            id: block
            required property var modelData
            required property int index
            function optionAt(i) { return optionRows.itemAt(i) }
            visible: pickerModel.pending
            width: picker.width - 24
            spacing: 8

            UiText {
                visible: block.modelData.header !== ""
                text: block.modelData.header.toUpperCase()
                textFormat: Text.PlainText
                size: 11
                weight: Font.Bold
                letterSpacing: 0.5
                color: Theme.colors.textSecondary
            }
            UiText {
                width: parent.width
                text: block.modelData.question
                textFormat: Text.PlainText
                size: 15
                wrapMode: Text.Wrap
            }
            UiText {
                visible: block.modelData.multiSelect
                text: "Select all that apply"
                size: 12
                color: Theme.colors.textSecondary
            }
            Repeater {
                id: optionRows
                model: block.modelData.options
                delegate: Rectangle {
                    id: option
                    required property var modelData
                    required property int index
                    objectName: "option-" + block.index + "-" + index
                    readonly property bool selected: pickerModel.revision >= 0 && pickerModel.isSelected(block.index, index)
                    width: block.width
                    height: optionRow.implicitHeight + 20
                    radius: 10
                    color: selected ? Theme.colors.surfaceHighest : "transparent"
                    border.width: 1
                    border.color: selected ? Theme.colors.text : Theme.colors.divider
                    activeFocusOnTab: true
                    Accessible.role: block.modelData.multiSelect ? Accessible.CheckBox : Accessible.RadioButton
                    Accessible.name: modelData.label
                    Accessible.checked: selected

                    function choose() { pickerModel.choose(block.index, index) }
                    Keys.onReturnPressed: choose()
                    Keys.onEnterPressed: choose()
                    Keys.onSpacePressed: choose()
                    Keys.onBacktabPressed: (event) => {
                        event.accepted = block.index === 0 && index === 0 && picker.leave !== null && picker.leave(false)
                    }
                    FocusRing { radius: 13 }

                    Row {
                        id: optionRow
                        x: 12
                        y: 10
                        width: parent.width - 24
                        spacing: 12
                        Rectangle {
                            width: 22
                            height: 22
                            radius: 11
                            anchors.verticalCenter: parent.verticalCenter
                            color: "transparent"
                            border.width: 2
                            border.color: option.selected ? Theme.colors.text : Theme.colors.textSecondary
                            Rectangle {
                                visible: option.selected && !block.modelData.multiSelect
                                anchors.centerIn: parent
                                width: 10
                                height: 10
                                radius: 5
                                color: Theme.colors.text
                            }
                            Icon {
                                visible: option.selected && block.modelData.multiSelect
                                anchors.centerIn: parent
                                name: "ionicons/checkmark"
                                size: 16
                                color: Theme.colors.text
                            }
                        }
                        Column {
                            width: parent.width - 34
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            UiText {
                                width: parent.width
                                text: option.modelData.label
                                textFormat: Text.PlainText
                                size: 15
                                weight: option.selected ? Font.DemiBold : Font.Normal
                                wrapMode: Text.Wrap
                            }
                            UiText {
                                visible: option.modelData.description !== ""
                                width: parent.width
                                text: option.modelData.description
                                textFormat: Text.PlainText
                                size: 13
                                color: Theme.colors.textSecondary
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: option.choose()
                    }
                }
            }
        }
    }

    Rectangle {
        id: sendButton
        objectName: "sendAnswer"
        visible: pickerModel.pending
        width: Math.min(picker.width - 24, 240)
        height: 44
        radius: 10
        color: Theme.colors.text
        opacity: pickerModel.canSend || pickerModel.submitting ? 1 : 0.4
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: "Send answer"
        Keys.onReturnPressed: picker.send()
        Keys.onEnterPressed: picker.send()
        Keys.onSpacePressed: picker.send()
        Keys.onTabPressed: (event) => { event.accepted = picker.leave !== null && picker.leave(true) }
        FocusRing { radius: 13 }

        UiText {
            visible: !pickerModel.submitting
            anchors.centerIn: parent
            text: "Send answer"
            size: 15
            weight: Font.DemiBold
            color: Theme.colors.surface
        }
        Spinner {
            visible: pickerModel.submitting
            running: visible
            color: Theme.colors.surface
            anchors.centerIn: parent
            width: 24
            height: 24
        }
        MouseArea {
            anchors.fill: parent
            enabled: pickerModel.canSend
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: picker.send()
        }
    }

    UiText {
        visible: !pickerModel.pending
        text: pickerModel.statusLabel
        size: 12
        weight: Font.DemiBold
        color: Theme.colors.textSecondary
    }
    UiText {
        visible: !pickerModel.pending && text !== ""
        width: picker.width - 24
        text: pickerModel.summary
        textFormat: Text.PlainText
        size: 13
        wrapMode: Text.Wrap
    }
}
