import QtQuick
import Tandry.Agents

// The agents route (/agents): the list of agent chats.
AgentsView {
    id: screen
    property var routeParams: ({})
    objectName: "agentsScreen"
}
