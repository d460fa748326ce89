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

    Loader {
        anchors.fill: parent
        sourceComponent: !home.signedIn ? welcome : (home.tablet ? wideHome : phoneHome)
    }

    Component { id: welcome; WelcomeScreen { client: home.client } }
    Component { id: phoneHome; PhoneTabs { client: home.client } }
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
