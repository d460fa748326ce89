import QtQuick
import Tandry.Ui

// A screen that could not be loaded or built.
Notice {
    property var routeParams: ({})
    property var client: null

    objectName: "errorScreen"
    icon: "ionicons/close"
    title: "Something went wrong"
    actionTitle: "Go home"
    onAction: if (client && client.navigator) client.navigator.popToHome()
}
