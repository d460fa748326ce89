import QtQuick
import Tandry.Ui

// Shimmer (/dev/shimmer-demo): shimmer effects masked by text, icons, card skeletons, custom colours and
// full-width shapes.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null

    color: Theme.colors.groupped.background

    component Padded: Item {
        default property alias content: holder.data
        width: parent ? parent.width : 0
        height: holder.childrenRect.height + 24
        Item { id: holder; x: 16; y: 12; width: parent.width - 32; height: childrenRect.height }
    }

    ItemList {
        anchors.fill: parent
        ItemGroup {
            title: "Text Mask"
            Padded {
                ShimmerView {
                    width: parent.width
                    height: 40
                    UiText { text: "Loading your sessions..."; size: 24; weight: Font.Bold }
                }
            }
        }
        ItemGroup {
            title: "Icon Mask"
            Padded {
                ShimmerView {
                    width: 200
                    height: 48
                    Row { spacing: 16; Repeater { model: ["ionicons/settings-outline", "ionicons/document-text-outline", "ionicons/copy-outline"]; Icon { required property string modelData; name: modelData; size: 40; color: "black" } } }
                }
            }
        }
        ItemGroup {
            title: "Card Skeleton"
            Padded {
                ShimmerView {
                    width: parent.width
                    height: 72
                    Rectangle { width: 48; height: 48; radius: 24; color: "black" }
                    Rectangle { x: 64; y: 4; width: parent.width * 0.5; height: 16; radius: 4; color: "black" }
                    Rectangle { x: 64; y: 28; width: parent.width * 0.7; height: 12; radius: 4; color: "black" }
                    Rectangle { x: 64; y: 48; width: parent.width * 0.3; height: 12; radius: 4; color: "black" }
                }
            }
        }
        ItemGroup {
            title: "Custom Colours"
            Padded {
                ShimmerView {
                    width: parent.width
                    height: 24
                    shimmerColors: ["#B3D4FF", "#DCEBFF", "#F2F8FF", "#DCEBFF", "#B3D4FF"]
                    Rectangle { width: parent.width; height: 24; radius: 6; color: "black" }
                }
            }
        }
        ItemGroup {
            title: "Full Width"
            Padded {
                ShimmerView {
                    width: parent.width
                    height: 120
                    shimmerWidthPercent: 40
                    Rectangle { width: parent.width; height: 120; radius: 12; color: "black" }
                }
            }
        }
    }
}
