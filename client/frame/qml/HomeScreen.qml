import QtQuick
import Tandry.Ui
import Tandry.Frame

// The home route: the welcome screen while signed out; signed in, the phone tabs on a narrow window, or on a
// wide one an empty area (the sidebar carries the list) with the expand button while the sidebar is collapsed.
Item {
    id: home

    property var routeParams: ({})
    property var client: null
    readonly property bool signedIn: client ? client.signedIn === true : false
    readonly property bool tablet: WindowClass.tablet
    readonly property var storage: client ? client.storage : null
    readonly property bool collapsed: storage ? storage.localSettings.sidebarCollapsed === true : false

    objectName: "homeScreen"

    // The welcome screen and the phone tabs load by name, so that the one not shown is not compiled before the
    // first frame; a wide signed-in window shows neither.
    readonly property string screen: !signedIn ? "qrc:/qt/qml/Tandry/Frame/WelcomeScreen.qml"
                                    : (tablet ? "" : "qrc:/qt/qml/Tandry/Frame/PhoneTabs.qml")
    Loader {
        id: content
        objectName: "homeContent"
        anchors.fill: parent
    }
    onScreenChanged: showScreen()
    Component.onCompleted: showScreen()
    function showScreen() {
        if (screen === "")
            content.sourceComponent = wideHome
        else
            content.setSource(screen, { client: home.client })
    }
    onClientChanged: if (content.item && screen !== "") content.item.client = client

    Component {
        id: wideHome
        Item {
            SidebarExpandButton {
                visible: home.collapsed
                x: 12
                y: 12
                client: home.client
            }
        }
    }
}
