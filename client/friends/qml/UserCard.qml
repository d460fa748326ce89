import QtQuick
import Tandry.Ui

// A user as a list row: avatar, display name and "@" user name, all plain text from the other account.
ItemRow {
    id: card

    property var user: ({})

    title: user.displayName || ""
    subtitle: user.username ? "@" + user.username : ""
    subtitleLines: 1
    leftElement: Component {
        Item {
            Avatar { size: 40; imageUrl: card.user.avatarUrl || ""; anchors.centerIn: parent }
        }
    }
}
