import QtQuick
import Tandry.Ui
import Tandry.Frame

// "/live-action?sid=&pid=&do=": answers a pending permission request, then opens the session.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null

    objectName: "liveActionScreen"
    color: Theme.colors.surface

    RouteActions { id: actions; client: screen.client }
    Spinner { anchors.centerIn: parent; width: 32; height: 32 }

    onRouteParamsChanged: if (client) actions.runLiveAction(routeParams)
    Component.onCompleted: actions.runLiveAction(routeParams)
}
