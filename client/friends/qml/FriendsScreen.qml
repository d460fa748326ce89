import QtQuick
import Tandry.Ui
import Tandry.Text
import Tandry.Friends

// The friends list (/friends): requests to this account, requests sent, and friends; "Add Friend" in the
// header opens the search.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: friends
    readonly property alias list: list
    readonly property Component headerRight: addButton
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

    FriendsListModel {
        id: friends
        sync: screen.client && screen.client.sync ? screen.client.sync : null
    }

    Component {
        id: addButton
        Item {
            objectName: "addFriendButton"
            implicitWidth: addLabel.implicitWidth + 24
            implicitHeight: 32
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: addLabel.text
            Keys.onReturnPressed: screen.open("/friends/search")
            Keys.onEnterPressed: screen.open("/friends/search")
            Keys.onSpacePressed: screen.open("/friends/search")
            Rectangle { anchors.fill: parent; radius: 16; color: Theme.dark ? Theme.colors.text : Theme.colors.button.primary.background }
            UiText { id: addLabel; anchors.centerIn: parent; text: screen.tr("friends.addFriend"); size: 14; weight: Font.DemiBold; color: Theme.dark ? Theme.colors.surface : Theme.colors.button.primary.tint }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: screen.open("/friends/search") }
            FocusRing { radius: 18 }
        }
    }

    ItemList {
        id: list
        anchors.fill: parent

        ItemGroup {
            objectName: "pendingGroup"
            visible: friends.pending.length > 0
            title: screen.tr("friends.pendingRequests")
            Repeater {
                model: friends.pending
                UserCard { required property var modelData; objectName: "user:" + modelData.id; user: modelData; pressable: true; onPressed: screen.open("/user/" + encodeURIComponent(modelData.id)) }
            }
        }
        ItemGroup {
            objectName: "requestedGroup"
            visible: friends.requested.length > 0
            title: screen.tr("friends.requestPending")
            Repeater {
                model: friends.requested
                UserCard { required property var modelData; objectName: "user:" + modelData.id; user: modelData; pressable: true; onPressed: screen.open("/user/" + encodeURIComponent(modelData.id)) }
            }
        }
        ItemGroup {
            objectName: "friendsGroup"
            title: screen.tr("friends.myFriends")
            Repeater {
                model: friends.friends
                UserCard { required property var modelData; objectName: "user:" + modelData.id; user: modelData; pressable: true; onPressed: screen.open("/user/" + encodeURIComponent(modelData.id)) }
            }
            ItemRow {
                objectName: "noFriends"
                visible: friends.friends.length === 0
                title: screen.tr("friends.noFriendsYet")
                icon: "ionicons/people-outline"
                showChevron: false
            }
        }
    }
}
