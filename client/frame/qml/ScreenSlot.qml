import QtQuick
import Tandry.Frame

// Another module's screen shown in place (the Rooms list, the settings home), where the program carries that
// module; a path the screen asks for (a Rooms row) comes out as `navigate`.
Loader {
    id: slot

    property var client: null
    property string screen
    readonly property string url: WindowRules.presentScreen(screen)
    signal navigate(string path)

    Component.onCompleted: if (url !== "") setSource(url, { client: slot.client })
    Connections {
        target: slot.item
        ignoreUnknownSignals: true
        function onNavigate(path) { slot.navigate(path) }
    }
}
