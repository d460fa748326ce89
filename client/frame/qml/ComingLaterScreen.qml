import QtQuick
import Tandry.Ui

// A route whose screen is not part of this version yet.
Notice {
    property var routeParams: ({})
    property var client: null

    objectName: "comingLaterScreen"
    icon: "ionicons/time-outline"
    title: "Coming in a later version"
    message: "This screen is not part of this version of Tandry yet."
    actionTitle: "Back"
    onAction: if (client && client.navigator) client.navigator.back()
}
