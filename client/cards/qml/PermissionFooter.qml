import QtQuick
import Tandry.Ui
import Tandry.Cards

// The answers to a tool call that waits for the user's consent, under its card. Every row is reachable with
// Tab and answers with Enter or Space; once an answer is on its way no row sends another.
Column {
    id: footer
    objectName: "permissionFooter"

    property var permission: ({})
    property string sessionId
    property string toolName
    property var toolInput: null
    property var metadata: null
    property var client: null
    // False for someone who may only look at the session.
    readonly property bool canAnswer: promptModel.canAnswer

    readonly property bool isQuestion: toolName === "mcp__tandry__ask_user"
    readonly property alias prompt: promptModel

    visible: canAnswer

    // The first control that takes the keyboard while an answer is awaited, or null.
    function firstStop() {
        if (!visible || !promptModel.pending)
            return null
        if (isQuestion)
            return questionLoader.item ? questionLoader.item.firstStop() : null
        const first = buttonRows.itemAt(0)
        return first && first.enabled ? first : null
    }
    // The list that shows this card knows the way back to the composer.
    function host() {
        for (let item = footer.parent; item; item = item.parent) {
            if (item.returnKeyboard !== undefined)
                return item
        }
        return null
    }
    // Each returns whether the keyboard went somewhere: a card shown alone keeps the window's own Tab order.
    function returnKeyboard() {
        const list = host()
        if (!list || !list.returnKeyboard)
            return false
        list.returnKeyboard()
        return true
    }
    function tabOut() {
        const list = host()
        if (!list || !list.tabOutOfPrompt)
            return false
        list.tabOutOfPrompt()
        return true
    }

    PermissionPromptModel {
        id: promptModel
        sync: footer.client && footer.client.sync ? footer.client.sync : null
        sessionId: footer.sessionId
        permission: footer.permission || ({})
        toolName: footer.toolName
        toolInput: footer.toolInput
        metadata: footer.metadata
    }

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.colors.divider
        visible: !footer.isQuestion
    }

    Repeater {
        id: buttonRows
        model: footer.isQuestion ? [] : promptModel.buttons
        delegate: Rectangle {
            id: row

            required property var modelData
            required property int index
            readonly property bool busy: promptModel.busyKey === modelData.key
            readonly property color tint: promptModel.pending
                ? Theme.colors.permissionButton[modelData.colour].background
                : modelData.marked ? Theme.colors.text : Theme.colors.textSecondary

            objectName: "permission-" + modelData.key
            width: footer.width
            height: 44
            opacity: modelData.faded ? 0.3 : 1
            color: rowArea.containsMouse && !promptModel.locked ? Theme.colors.surfacePressed
                 : row.activeFocus ? Theme.colors.surfaceSelected : "transparent"
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: modelData.label

            // An answer given, by key or pointer, hands the keyboard back to the composer.
            function activate() {
                if (!promptModel.pending || promptModel.locked)
                    return
                promptModel.press(modelData.key)
                footer.returnKeyboard()
            }
            Keys.onReturnPressed: activate()
            Keys.onEnterPressed: activate()
            Keys.onSpacePressed: activate()
            // The prompt sits between the composer's field and its buttons in the Tab order.
            Keys.onTabPressed: (event) => { event.accepted = index === buttonRows.count - 1 && footer.tabOut() }
            Keys.onBacktabPressed: (event) => { event.accepted = index === 0 && footer.returnKeyboard() }
            FocusRing { anchors.margins: 2; radius: 6 }

            // The given answer: a bar down the left edge.
            Rectangle {
                visible: row.modelData.marked
                y: 8
                width: 3
                height: parent.height - 16
                radius: 1.5
                color: Theme.colors.text
            }
            UiText {
                visible: !row.busy
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.label
                textFormat: Text.PlainText
                size: 14
                weight: promptModel.pending || row.modelData.marked ? Font.Medium : Font.Normal
                color: row.tint
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Spinner {
                visible: row.busy
                running: visible
                color: row.tint
                x: 12
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
            }
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                enabled: !promptModel.locked
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: row.activate()
            }
        }
    }

    Loader {
        id: questionLoader
        width: parent.width
        active: footer.isQuestion
        sourceComponent: AskUserQuestionPicker {
            width: footer.width
            permissionId: footer.permission ? footer.permission.id || "" : ""
            sessionId: footer.sessionId
            status: footer.permission ? footer.permission.status || "" : ""
            toolInput: footer.toolInput
            client: footer.client
            leave: (forward) => forward ? footer.tabOut() : footer.returnKeyboard()
            onAnswerSent: footer.returnKeyboard()
        }
    }
}
