import QtQuick
import Tandry.Ui

// /v1/connect/github/callback: hands the code and state on to the server's own return address.
Rectangle {
    id: screen
    property var routeParams: ({})
    property var client: null
    color: Theme.colors.groupped.background
    Component.onCompleted: {
        if (client && client.agents) {
            client.agents.openUrl(client.agents.githubCallbackUrl(routeParams.code || "", routeParams.state || ""))
            if (client.navigator)
                client.navigator.back()
        }
    }
    UiText { anchors.centerIn: parent; text: "Redirecting…" }
}
