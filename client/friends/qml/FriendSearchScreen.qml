import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui
import Tandry.Text
import Tandry.Friends

// The user search (/friends/search): results appear 300 ms after typing stops; each offers a friend request.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: search
    readonly property alias input: input
    readonly property alias list: list
    signal openRequested(string route)

    color: Theme.colors.groupped.background

    function tr(key, fallback, params) {
        const text = params === undefined ? Translations.t(key) : Translations.t(key, params)
        return text && text !== key ? text : (fallback === undefined ? key : fallback)
    }
    function open(route) {
        screen.openRequested(route)
        if (client && client.navigator)
            client.navigator.push(route)
    }

    FriendSearchModel {
        id: search
        sync: screen.client && screen.client.sync ? screen.client.sync : null
        onAlertRequested: (key) => Modal.alert(screen.tr("common.error"), screen.tr(key))
    }

    ItemList {
        id: list
        anchors.fill: parent

        ItemGroup {
            title: screen.tr("friends.searchInstructions")
            Item {
                width: parent.width
                height: 56
                QQC.TextField {
                    id: input
                    objectName: "searchInput"
                    anchors { left: parent.left; right: spinner.left; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 8 }
                    placeholderText: screen.tr("friends.searchPlaceholder")
                    readOnly: search.sending
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    font: Typography.font(Typography.body, 16)
                    color: Theme.colors.text
                    placeholderTextColor: Theme.colors.textSecondary
                    background: Item {}
                    Accessible.name: placeholderText
                    focus: true
                    onTextChanged: search.query = text
                    FocusRing { radius: 8 }
                }
                Spinner {
                    id: spinner
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 16 }
                    width: search.searching ? 20 : 0
                    height: 20
                    visible: search.searching
                }
            }
        }

        Column {
            objectName: "searchingState"
            visible: search.searching && search.results.length === 0
            width: parent.width
            topPadding: 24
            spacing: 12
            Spinner { width: 48; height: 48; anchors.horizontalCenter: parent.horizontalCenter }
            UiText { text: screen.tr("friends.searching"); color: Theme.colors.textSecondary; anchors.horizontalCenter: parent.horizontalCenter }
        }

        Column {
            width: Math.min(parent.width, Typography.maxWidth) - 32
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            topPadding: 8
            Repeater {
                model: search.results
                Rectangle {
                    id: result
                    required property var modelData
                    objectName: "result:" + modelData.username
                    width: parent.width
                    height: 80
                    radius: 12
                    color: Theme.colors.surface
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.displayName
                    Keys.onReturnPressed: screen.open("/user/" + encodeURIComponent(modelData.id))
                    Keys.onEnterPressed: screen.open("/user/" + encodeURIComponent(modelData.id))
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: screen.open("/user/" + encodeURIComponent(modelData.id)) }
                    FocusRing { radius: 12 }
                    Avatar { id: avatar; size: 48; imageUrl: modelData.avatarUrl; x: 16; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        anchors { left: avatar.right; leftMargin: 12; right: button.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        UiText { width: parent.width; text: modelData.displayName; size: 16; weight: Font.DemiBold; elide: Text.ElideRight }
                        UiText { width: parent.width; text: "@" + modelData.username; size: 14; color: Theme.colors.textSecondary; elide: Text.ElideRight }
                    }
                    Rectangle {
                        id: button
                        objectName: "addButton"
                        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                        width: Math.max(100, buttonText.implicitWidth + 24)
                        height: 34
                        radius: 17
                        readonly property bool enabledNow: result.modelData.buttonEnabled
                        color: enabledNow ? (Theme.dark ? Theme.colors.text : Theme.colors.button.primary.background) : Theme.colors.divider
                        activeFocusOnTab: enabledNow
                        Accessible.role: Accessible.Button
                        Accessible.name: buttonText.text
                        Keys.onReturnPressed: search.sendRequest(result.modelData.id)
                        Keys.onEnterPressed: search.sendRequest(result.modelData.id)
                        Keys.onSpacePressed: search.sendRequest(result.modelData.id)
                        UiText {
                            id: buttonText
                            anchors.centerIn: parent
                            visible: !result.modelData.buttonBusy
                            text: screen.tr(result.modelData.buttonTextKey || "friends.addFriend")
                            size: 14
                            weight: Font.Medium
                            color: button.enabledNow ? (Theme.dark ? Theme.colors.surface : Theme.colors.button.primary.tint) : Theme.colors.textSecondary
                        }
                        Spinner { anchors.centerIn: parent; width: 20; height: 20; visible: result.modelData.buttonBusy }
                        MouseArea { anchors.fill: parent; enabled: button.enabledNow; cursorShape: Qt.PointingHandCursor; onClicked: search.sendRequest(result.modelData.id) }
                        FocusRing { radius: 19 }
                    }
                }
            }
        }

        Column {
            objectName: "noUserFound"
            visible: !search.searching && search.results.length === 0 && search.query.trim() !== ""
            width: parent.width
            topPadding: 24
            spacing: 8
            UiText { text: screen.tr("friends.noUserFound"); size: 17; weight: Font.DemiBold; anchors.horizontalCenter: parent.horizontalCenter }
            UiText { width: Math.min(parent.width - 48, 420); horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: screen.tr("friends.checkUsername"); color: Theme.colors.textSecondary; anchors.horizontalCenter: parent.horizontalCenter }
        }

        Column {
            objectName: "howToFind"
            visible: !search.searching && search.query.trim() === ""
            width: parent.width
            topPadding: 24
            spacing: 8
            Icon { name: "ionicons/people-outline"; size: 48; color: Theme.colors.textSecondary; anchors.horizontalCenter: parent.horizontalCenter }
            UiText { text: screen.tr("friends.howToFind"); size: 17; weight: Font.DemiBold; anchors.horizontalCenter: parent.horizontalCenter }
            UiText { width: Math.min(parent.width - 48, 420); horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: screen.tr("friends.findInstructions"); color: Theme.colors.textSecondary; anchors.horizontalCenter: parent.horizontalCenter }
        }
    }
}
