import QtQuick
import Tandry.Ui

// A path that names no screen.
Notice {
    property var routeParams: ({})
    property var client: null

    objectName: "notFoundScreen"
    icon: "ionicons/search-outline"
    title: "This screen doesn't exist"
    message: client && client.navigator ? client.navigator.currentPath : ""
    actionTitle: "Go home"
    onAction: if (client && client.navigator) client.navigator.popToHome()
}
