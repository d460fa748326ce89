import QtQuick

// /rooms/edit-channel?channelId=
ChannelEditor {
    editing: true
}
