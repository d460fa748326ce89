import QtQuick
import Tandry.Ui
import Tandry.Text
import Tandry.Friends

// A user's profile (/user/<id>): the card, the relationship's actions and the GitHub row. Names and the
// bio come from the other account: plain text.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: profile
    readonly property alias list: list
    readonly property var user: profile.user

    color: Theme.colors.groupped.background

    function tr(key, fallback, params) {
        const text = params === undefined ? Translations.t(key) : Translations.t(key, params)
        return text && text !== key ? text : (fallback === undefined ? key : fallback)
    }

    UserProfileModel {
        id: profile
        sync: screen.client && screen.client.sync ? screen.client.sync : null
        userId: screen.routeParams.id || ""
        onAlertRequested: (key) => Modal.alert(screen.tr("common.error"), screen.tr(key))
        onLoadFailed: Modal.alert(screen.tr("common.error"), screen.tr("errors.failedToLoadProfile"), [{
            text: screen.tr("common.ok"),
            onPress: function () { if (screen.client && screen.client.navigator) screen.client.navigator.back() }
        }])
    }

    function run(action) {
        const name = user.displayName || ""
        if (action.confirm === "remove") {
            Modal.confirm(tr("friends.removeFriend"), tr("friends.removeFriendConfirm", "", { name: name }),
                          { confirmText: tr("friends.remove"), cancelText: tr("common.cancel"), destructive: true },
                          function (ok) { if (ok) profile.act("remove") })
        } else if (action.confirm === "cancel") {
            Modal.confirm(tr("friends.cancelRequest"), tr("friends.cancelRequestConfirm", "", { name: name }),
                          { confirmText: tr("common.yes"), cancelText: tr("common.no") },
                          function (ok) { if (ok) profile.act("cancel") })
        } else {
            profile.act(action.action)
        }
    }

    Spinner {
        objectName: "profileSpinner"
        anchors.centerIn: parent
        width: 48; height: 48
        visible: profile.loading
    }

    UiText {
        objectName: "userNotFound"
        anchors.centerIn: parent
        visible: profile.notFound
        text: screen.tr("errors.userNotFound", "User not found")
        size: 17
        color: Theme.colors.textSecondary
    }

    ItemList {
        id: list
        anchors.fill: parent
        visible: screen.user.id !== undefined

        Item {
            width: parent.width
            height: card.implicitHeight + 32
            Column {
                id: card
                objectName: "userCard"
                width: Math.min(parent.width, Typography.maxWidth) - 48
                anchors.horizontalCenter: parent.horizontalCenter
                y: 24
                spacing: 8
                Avatar { size: 90; imageUrl: screen.user.avatarUrl || ""; anchors.horizontalCenter: parent.horizontalCenter }
                UiText {
                    objectName: "userName"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.user.displayName || ""
                    size: 24
                    weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                UiText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "@" + (screen.user.username || "")
                    size: 15
                    color: Theme.colors.textSecondary
                }
                UiText {
                    objectName: "userBio"
                    visible: (screen.user.bio || "") !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.user.bio || ""
                    size: 15
                    wrapMode: Text.Wrap
                }
                Rectangle {
                    objectName: "friendBadge"
                    visible: screen.user.status === "friend"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: badgeRow.implicitWidth + 20
                    height: 28
                    radius: 14
                    color: "#2634C759"
                    Row {
                        id: badgeRow
                        anchors.centerIn: parent
                        spacing: 6
                        Icon { name: "ionicons/checkmark-circle"; size: 16; color: "#34C759"; anchors.verticalCenter: parent.verticalCenter }
                        UiText { text: screen.tr("friends.alreadyFriends"); size: 13; color: "#34C759"; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
        }

        ItemGroup {
            Repeater {
                model: profile.actions
                ItemRow {
                    required property var modelData
                    objectName: "action:" + modelData.action
                    title: screen.tr(modelData.textKey)
                    leftElement: Component {
                        Icon {
                            x: 2; y: 2; size: 28
                            color: modelData.tint
                            name: modelData.action === "request" || modelData.action === "accept" ? "ionicons/person-add-outline"
                                : modelData.action === "remove" ? "ionicons/person-remove-outline" : "ionicons/close-circle-outline"
                        }
                    }
                    pressable: true
                    showChevron: false
                    rightElement: profile.busyAction === modelData.action ? busySpinner : null
                    onPressed: screen.run(modelData)
                }
            }
            ItemRow {
                objectName: "githubRow"
                visible: profile.githubUrl !== ""
                title: screen.tr("settings.github")
                detail: "@" + (screen.user.username || "")
                leftElement: Component { Icon { x: 2; y: 2; size: 28; name: "ionicons/logo-github"; color: Theme.colors.text } }
                pressable: true
                onPressed: Links.open(profile.githubUrl)
            }
        }
    }

    // A spinner in a row's right slot: a row that shows `loading` drops out of the Tab order, and so would
    // lose the keyboard while its action runs.
    Component {
        id: busySpinner
        Spinner { width: 20; height: 20 }
    }
}
