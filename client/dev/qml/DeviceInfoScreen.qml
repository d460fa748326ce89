import QtQuick
import QtQuick.Window
import Tandry.Ui
import Tandry.Dev

// Device info (/dev/device-info): insets, the device type the layout decides from the window, the window's
// and screen's sizes, the platform and the app.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property alias model: info

    color: Theme.colors.groupped.background

    DeviceInfoModel {
        id: info
        windowWidth: screen.Window.window ? screen.Window.window.width : screen.width
        windowHeight: screen.Window.window ? screen.Window.window.height : screen.height
        screenWidth: screen.Screen.width
        screenHeight: screen.Screen.height
        pixelDensity: screen.Screen.devicePixelRatio
    }

    ItemList {
        anchors.fill: parent
        Repeater {
            model: info.groups
            ItemGroup {
                required property var modelData
                title: modelData.title
                Repeater {
                    model: modelData.rows
                    ItemRow {
                        required property var modelData
                        title: modelData.title
                        detail: modelData.detail
                        showChevron: false
                    }
                }
            }
        }
    }
}
