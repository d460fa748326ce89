import QtQuick
import QtQuick.Window
import Tandry.Ui
import Tandry.Dev

// The styles demo (/dev/styles-demo): the theme in use, breakpoints, orientation, sizes that follow the
// window, runtime information and the colour scheme of the styling layer.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property string title: "Styles Demo"
    signal openRequested(string route)

    color: Theme.colors.groupped.background

    DeviceInfoModel {
        id: layout
        windowWidth: screen.Window.window ? screen.Window.window.width : screen.width
        windowHeight: screen.Window.window ? screen.Window.window.height : screen.height
        screenWidth: screen.Screen.width
        screenHeight: screen.Screen.height
        pixelDensity: screen.Screen.devicePixelRatio
    }

    function open(route) {
        screen.openRequested(route)
        if (client && client.navigator)
            client.navigator.push(route)
    }

    ItemList {
        anchors.fill: parent
        ItemGroup {
            title: "Theme"
            footer: "The theme is chosen in Settings, Appearance; this screen follows it."
            ItemRow { objectName: "themeRow"; title: "Theme"; detail: Theme.id; showChevron: false }
            ItemRow { title: "Colour Scheme"; detail: Theme.dark ? "dark" : "light"; showChevron: false }
            ItemRow { objectName: "openAppearance"; title: "Change Theme"; icon: "ionicons/color-palette-outline"; pressable: true; onPressed: screen.open("/settings/appearance") }
        }
        ItemGroup {
            title: "Breakpoints"
            footer: "xs from 0, sm from 300, md from 500, lg from 800, xl from 1200 points of window width"
            Repeater {
                model: ["xs", "sm", "md", "lg", "xl"]
                ItemRow { required property string modelData; title: modelData; selected: layout.breakpoint === modelData; detail: layout.breakpoint === modelData ? "current" : ""; showChevron: false }
            }
        }
        ItemGroup {
            title: "Orientation"
            ItemRow { title: "Orientation"; detail: layout.orientation; showChevron: false }
            ItemRow { title: "Layout"; detail: layout.layoutType; showChevron: false }
        }
        ItemGroup {
            title: "Adaptive Sizes"
            Item {
                width: parent.width
                height: box.height + 24
                Rectangle {
                    id: box
                    objectName: "adaptiveBox"
                    x: 16; y: 12
                    width: (parent.width - 32) * ({ xs: 1, sm: 0.9, md: 0.75, lg: 0.6, xl: 0.5 })[layout.breakpoint]
                    height: 48
                    radius: 10
                    color: Theme.colors.primary
                    UiText { anchors.centerIn: parent; text: Math.round(parent.width) + " pt wide at " + layout.breakpoint; color: "white"; size: 14 }
                }
            }
        }
        ItemGroup {
            title: "Runtime"
            ItemRow { title: "Window"; detail: layout.windowSize; showChevron: false }
            ItemRow { title: "Pixel Density"; detail: String(layout.pixelDensity); showChevron: false }
            ItemRow { title: "Reduced Motion"; detail: Theme.reducedMotion ? "on" : "off"; showChevron: false }
        }
        ItemGroup {
            title: "Colour Scheme"
            Flow {
                x: 16; width: parent.width - 32; spacing: 8; padding: 12
                Repeater {
                    model: ["primary", "surface", "text", "textSecondary", "divider", "textDestructive"]
                    Rectangle {
                        required property string modelData
                        width: 110; height: 56; radius: 8
                        color: Theme.colors[modelData]
                        border.width: 1; border.color: Theme.colors.divider
                        UiText { anchors { bottom: parent.bottom; left: parent.left; margins: 6 } text: modelData; size: 11; color: Theme.dark ? "white" : "black"; style: Text.Outline; styleColor: Theme.dark ? "black" : "white" }
                    }
                }
            }
        }
    }
}
