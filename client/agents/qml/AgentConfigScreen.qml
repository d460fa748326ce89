import QtQuick

// The agent-configuration routes (/agents/configs/new, /agents/configs/<id>) lead to the agents list: this
// screen gives its place to it at once.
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
