import QtQuick
import Tandry.Ui

// A route whose screen module this build does not carry (a test program with the frame alone).
Notice {
    property var routeParams: ({})
    property var client: null

    objectName: "comingLaterScreen"
    icon: "ionicons/time-outline"
    title: "Screen not available"
    message: "This build of Tandry does not include this screen."
    actionTitle: "Back"
    onAction: if (client && client.navigator) client.navigator.back()
}
