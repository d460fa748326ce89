import QtQuick
import QtQuick.Controls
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
    BusyIndicator { anchors.centerIn: parent; running: true }
    Component.onCompleted: Qt.callLater(actions.runVoiceShortcut)
}
