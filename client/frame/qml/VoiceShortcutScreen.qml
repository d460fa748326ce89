import QtQuick
import Tandry.Ui
import Tandry.Frame

// "/voice": opens the most recent online session (or home when there is none).
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null

    objectName: "voiceShortcutScreen"
    color: Theme.colors.surface

    RouteActions { id: actions; client: screen.client }
    Spinner { anchors.centerIn: parent; width: 32; height: 32 }
    Component.onCompleted: Qt.callLater(actions.runVoiceShortcut)
}
