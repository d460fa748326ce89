import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Cards
import Tandry.Rooms

// One message of the conversation. Hovering or a long press (300 ms) shows its action bar; the "more" button
// opens the action sheet.
Item {
    id: row

    required property int index
    required property string messageId
    required property bool isUser
    required property bool system
    required property string content
    required property string author
    required property string authorColor
    required property string avatarUrl
    required property string agentId
    required property string time
    required property bool pinned
    required property var reactions
    required property var ask
    required property var images
    required property var videos
    required property var files
    required property string quoteAuthor
    required property string quoteText
    required property int replyCount
    required property string delegatedBy
    required property bool watcher
    required property var spans
    required property var links

    property var conversation: null // RoomConversation
    readonly property color nameColor: isUser ? Theme.colors.rooms.peach
                                              : authorColor !== "" ? authorColor : Theme.colors.rooms.accent
    readonly property bool held: conversation !== null && conversation.heldMessageId === messageId
    readonly property bool actionsShown: hover.hovered || actions.activeFocus || moreMenu.opened || held
    readonly property alias menu: moreMenu
    readonly property alias actionBar: actions

    width: ListView.view ? ListView.view.width : 400
    height: system ? systemLine.implicitHeight + 12 : body.implicitHeight + 16

    HoverHandler {
        id: hover
        // The mouse on another message puts away the bar a long press left open.
        onHoveredChanged: if (hovered && row.conversation && !row.held) row.conversation.heldMessageId = ""
    }

    UiText {
        id: systemLine
        visible: row.system
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: row.content
        font.italic: true
        size: 13
        color: Theme.colors.rooms.textFaint
    }

    Rectangle {
        anchors.fill: parent
        visible: !row.system && row.actionsShown
        color: Qt.alpha(Theme.colors.rooms.surface1, 0.6)
    }

    RoomAvatar {
        id: avatar
        visible: !row.system
        x: 16
        y: 8
        size: 36
        name: row.author
        color: row.nameColor
        avatarUrl: row.avatarUrl
        isAgent: !row.isUser
    }

    Column {
        id: body
        visible: !row.system
        x: 64
        y: 8
        width: row.width - x - 16
        spacing: 4

        Row {
            spacing: 6
            UiText {
                text: row.author
                size: 15
                weight: Font.DemiBold
                color: row.nameColor
                PressArea {
                    visible: row.agentId !== ""
                    enabled: visible
                    activeFocusOnTab: activeFocus || visible
                    name: "Edit " + row.author
                    onActivated: row.conversation.openAgentEditor(row.agentId)
                }
            }
            RoomsPill { visible: !row.isUser; text: "AGENT"; anchors.verticalCenter: parent.verticalCenter }
            UiText { visible: row.time !== ""; text: row.time; size: 12; color: Theme.colors.rooms.textFaint; anchors.verticalCenter: parent.verticalCenter }
            UiText { visible: row.delegatedBy !== ""; text: "↳ via @" + row.delegatedBy; size: 12; color: Theme.colors.rooms.textFaint; anchors.verticalCenter: parent.verticalCenter }
            RoomsPill { visible: row.watcher; text: "AUTO"; anchors.verticalCenter: parent.verticalCenter }
            Icon { visible: row.pinned; name: "ionicons/bookmark"; size: 13; color: Theme.colors.rooms.yellow; anchors.verticalCenter: parent.verticalCenter }
        }

        Row {
            visible: row.quoteAuthor !== ""
            spacing: 6
            Rectangle { width: 3; height: quote.implicitHeight; color: Theme.colors.rooms.divider }
            UiText {
                id: quote
                width: body.width - 12
                elide: Text.ElideRight
                text: row.quoteAuthor + ": " + row.quoteText
                size: 13
                color: Theme.colors.rooms.textDim
            }
        }

        MessageContent {
            visible: row.content !== ""
            width: body.width
            text: row.content
            spans: row.spans
            onAgentActivated: (id) => row.conversation.openAgentEditor(id)
        }

        Flow {
            visible: row.images.length > 0
            width: body.width
            spacing: 6
            Repeater {
                model: row.images
                Rectangle {
                    required property string modelData
                    width: 140
                    height: 140
                    radius: 8
                    color: Theme.colors.rooms.surface1
                    clip: true
                    Image {
                        objectName: "messageImage"
                        anchors.fill: parent
                        source: UiRules.imageSource(modelData)
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        sourceSize.width: 280
                    }
                    PressArea { objectName: "openImage"; name: "Open image"; onActivated: ImageViewer.open(modelData) }
                }
            }
        }

        Flow {
            visible: row.videos.length > 0
            width: body.width
            spacing: 6
            Repeater {
                model: row.videos
                RoomVideoPlayer {
                    required property string modelData
                    objectName: "videoPlayer"
                    source: modelData
                }
            }
        }

        Repeater {
            model: row.files
            Rectangle {
                required property var modelData
                width: Math.min(body.width, chipRow.implicitWidth + 20)
                height: 34
                radius: 8
                color: Theme.colors.rooms.surface1
                border.color: Theme.colors.rooms.divider
                Row {
                    id: chipRow
                    anchors.verticalCenter: parent.verticalCenter
                    x: 10
                    spacing: 8
                    Icon { name: "ionicons/" + parent.parent.modelData.icon; size: 16; color: Theme.colors.rooms.textDim; anchors.verticalCenter: parent.verticalCenter }
                    UiText { text: parent.parent.modelData.name; size: 14; color: Theme.colors.rooms.text; elide: Text.ElideMiddle; width: Math.min(implicitWidth, body.width - 56) }
                }
                PressArea {
                    name: "Open " + parent.modelData.name
                    onActivated: Links.open(parent.modelData.url)
                }
            }
        }

        Repeater {
            model: row.links
            LinkPreviewCard {
                required property string modelData
                objectName: "linkPreview"
                url: modelData
                rooms: row.conversation ? row.conversation.model.rooms : null
                width: Math.min(body.width, 360)
            }
        }

        Rectangle {
            visible: !!row.ask
            width: Math.min(body.width, 420)
            height: askColumn.implicitHeight + 20
            radius: 10
            color: Theme.colors.rooms.surface1
            border.color: Theme.colors.rooms.divider
            Column {
                id: askColumn
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 8
                UiText { text: "PERMISSION REQUEST"; size: 11; weight: Font.DemiBold; color: Theme.colors.rooms.peach }
                UiText { width: parent.width; wrapMode: Text.Wrap; text: row.ask ? row.ask.question : ""; size: 15; color: Theme.colors.rooms.text }
                UiText {
                    visible: !!row.ask && row.ask.answered !== undefined
                    text: row.ask && row.ask.answered !== undefined ? "You answered: " + row.ask.answered : ""
                    size: 14
                    color: Theme.colors.rooms.textDim
                }
                Flow {
                    visible: !!row.ask && row.ask.answered === undefined
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: row.ask && row.ask.answered === undefined ? row.ask.options : []
                        RoomButton {
                            required property string modelData
                            objectName: "askOption:" + modelData
                            text: modelData
                            onClicked: row.conversation.model.answer(row.messageId, modelData)
                        }
                    }
                }
            }
        }

        Flow {
            visible: (row.reactions && row.reactions.length > 0) || row.replyCount > 0
            width: body.width
            spacing: 6
            Repeater {
                model: row.reactions || []
                Rectangle {
                    required property string modelData
                    width: emoji.implicitWidth + 16
                    height: 26
                    radius: 13
                    color: Theme.colors.rooms.surface1
                    border.color: Theme.colors.rooms.divider
                    UiText { id: emoji; anchors.centerIn: parent; text: parent.modelData; size: 14 }
                    PressArea { radius: 13; name: "Toggle " + parent.modelData; onActivated: row.conversation.model.toggleReaction(row.messageId, parent.modelData) }
                }
            }
            Rectangle {
                visible: row.replyCount > 0
                objectName: "replyCount"
                width: replies.implicitWidth + 16
                height: 26
                radius: 13
                color: Qt.alpha(Theme.colors.rooms.accent, 0.14)
                UiText { id: replies; anchors.centerIn: parent; text: row.replyCount + (row.replyCount === 1 ? " reply" : " replies"); size: 13; color: Theme.colors.rooms.accent }
                PressArea { radius: 13; name: "Open thread"; onActivated: row.conversation.openThread(row.messageId) }
            }
        }
    }

    // Above the message, watching without taking the press (links, buttons and text under it keep theirs): a
    // hold of 300 ms shows the action bar (where no mouse hovers, a touch screen); a press elsewhere puts it away.
    LongPress {
        visible: !row.system
        ms: 300
        onPressStarted: if (row.conversation && !row.held) row.conversation.heldMessageId = ""
        onHeld: if (row.conversation) row.conversation.heldMessageId = row.messageId
    }

    // The action bar: four quick reactions (a further button shows all seven), reply and more. Hidden, it
    // stays in the Tab order (only its opacity goes), and focus inside it shows it: the keyboard reaches every
    // message's actions.
    FocusScope {
        id: actions
        objectName: "actionBar"
        readonly property bool shown: visible && opacity > 0
        property bool allReactions: false
        visible: !row.system
        opacity: row.actionsShown ? 1 : 0
        onOpacityChanged: if (opacity === 0) allReactions = false
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 2
        width: actionRow.implicitWidth + 8
        height: 32
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Theme.colors.rooms.bg
            border.color: Theme.colors.rooms.divider
        }
        Row {
            id: actionRow
            anchors.centerIn: parent
            spacing: 2
            Repeater {
                id: quick
                model: actions.allReactions ? RoomQuick.reactions : RoomQuick.reactions.slice(0, 4)
                Item {
                    required property string modelData
                    readonly property alias press: press
                    width: 28
                    height: 28
                    UiText { anchors.centerIn: parent; text: parent.modelData; size: 15 }
                    PressArea { id: press; name: "React " + parent.modelData; tip: true; onActivated: row.conversation.model.toggleReaction(row.messageId, parent.modelData) }
                }
            }
            IconButton {
                objectName: "allReactions"
                visible: !actions.allReactions
                icon: "ionicons/happy-outline"
                name: "All reactions"
                iconSize: 18
                width: 28
                height: 28
                color: Theme.colors.rooms.textDim
                onClicked: {
                    const byKeyboard = activeFocus
                    actions.allReactions = true
                    // The keyboard goes on to the first of the reactions that were hidden.
                    if (byKeyboard)
                        Qt.callLater(() => { if (quick.count > 4) quick.itemAt(4).press.forceActiveFocus() })
                }
            }
            IconButton { objectName: "replyButton"; icon: "ionicons/arrow-undo-outline"; name: "Reply"; iconSize: 18; width: 28; height: 28; color: Theme.colors.rooms.textDim; onClicked: row.conversation.replyTo(row.messageId) }
            IconButton { objectName: "moreButton"; icon: "ionicons/ellipsis-horizontal"; name: "More actions"; iconSize: 18; width: 28; height: 28; color: Theme.colors.rooms.textDim; onClicked: moreMenu.popup() }
        }
    }

    QQC.Menu {
        id: moreMenu
        Repeater {
            model: RoomQuick.reactions
            QQC.MenuItem { required property string modelData; text: modelData; onTriggered: row.conversation.model.toggleReaction(row.messageId, modelData) }
        }
        QQC.MenuSeparator {}
        QQC.MenuItem { text: "Reply"; onTriggered: row.conversation.replyTo(row.messageId) }
        QQC.MenuItem { objectName: "pinItem"; text: row.pinned ? "Unpin" : "Pin"; onTriggered: row.conversation.model.togglePin(row.messageId) }
        QQC.MenuItem { objectName: "deleteItem"; text: "Delete"; onTriggered: row.conversation.model.deleteMessage(row.messageId) }
    }
}
