import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Friends

// The pictures the screenshot program takes: one friends screen at a time under a header like the frame's.
Rectangle {
    id: root

    property string scene: "friends"
    property string themeId: "light"
    property var client: null
    readonly property bool ready: loader.item !== null && sceneReady(loader.item)

    function sceneReady(item) {
        if (scene === "friends")
            return item.model.friends.length > 0
        if (scene === "search-results")
            return item.model.results.length > 0
        if (scene === "search-none")
            return !item.model.searching && settled
        if (scene === "user-missing")
            return item.model.notFound
        if (scene.startsWith("user-"))
            return item.user.id !== undefined
        return true
    }
    property bool settled: false
    Timer { running: root.scene === "search-none"; interval: 1200; onTriggered: root.settled = true }

    width: 1000
    height: 720
    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Header {
            Layout.fillWidth: true
            headerShadowVisible: false
            title: root.scene === "friends" ? "Friends" : root.scene.startsWith("search") ? "Add Friend" : ""
            headerRight: loader.item && loader.item.headerRight ? loader.item.headerRight : null
            headerLeft: Component {
                RowLayout {
                    spacing: 4
                    Icon { name: "ionicons/chevron-forward"; rotation: 180; color: Theme.colors.header.tint; size: 20; Layout.preferredWidth: 20; Layout.preferredHeight: 20 }
                    UiText { text: "Back"; color: Theme.colors.header.tint; size: 15 }
                }
            }
        }
        Loader {
            id: loader
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.scene === "friends" ? friendsScene
                           : root.scene === "search-empty" ? searchScene
                           : root.scene === "search-results" ? resultsScene
                           : root.scene === "search-none" ? noneScene
                           : userScene
        }
    }

    Component { id: friendsScene; FriendsScreen { client: root.client } }
    Component { id: searchScene; FriendSearchScreen { client: root.client } }
    Component { id: resultsScene; FriendSearchScreen { client: root.client; Component.onCompleted: input.text = root.client.strangerName.substring(0, 7) } }
    Component { id: noneScene; FriendSearchScreen { client: root.client; Component.onCompleted: input.text = "nobody-by-this-name" } }
    Component {
        id: userScene
        UserScreen {
            client: root.client
            routeParams: ({ id: root.scene === "user-friend" ? root.client.friendId
                              : root.scene === "user-pending" ? root.client.pendingId
                              : root.scene === "user-requested" ? root.client.requestedId
                              : root.scene === "user-stranger" ? root.client.strangerId : "no-such-user" })
        }
    }
}
