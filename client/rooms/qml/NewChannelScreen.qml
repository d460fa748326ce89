import QtQuick

// /rooms/new-channel
ChannelEditor {}
