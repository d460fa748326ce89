import QtQuick

// The agent-configuration routes (/agents/configs/new, /agents/configs/<id>): there are no agent
// configurations to edit any more, so they give their place to the agents list at once.
Item {
    id: screen

    property var routeParams: ({})
    property var client: null

    objectName: "agentConfigScreen"

    // After the frame has finished putting this screen up.
    Component.onCompleted: Qt.callLater(() => {
        if (screen.client && screen.client.navigator)
            screen.client.navigator.replace("/agents")
    })
}
