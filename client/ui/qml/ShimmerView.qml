import QtQuick

// A loading placeholder: the content's shape in grey with a light band sweeping across it.
Item {
    id: shimmer

    property var shimmerColors: ["#E0E0E0", "#F0F0F0", "#F8F8F8", "#F0F0F0", "#E0E0E0"]
    property real shimmerWidthPercent: 80
    property int duration: 1500
    default property alias content: mask.data

    implicitWidth: mask.childrenRect.width
    implicitHeight: mask.childrenRect.height
    clip: true

    // The content keeps its size but is not drawn; its shape is painted as the grey base.
    Item { id: mask; anchors.fill: parent; opacity: 0 }
    // The band sweeps across every shape of the content, and only there.
    property real bandX: -bandWidth
    readonly property real bandWidth: width * shimmerWidthPercent / 100
    NumberAnimation on bandX {
        from: -shimmer.bandWidth
        to: shimmer.width
        duration: shimmer.duration
        loops: Animation.Infinite
        running: shimmer.visible
    }
    Repeater {
        model: mask.children
        Rectangle {
            id: shape
            x: modelData.x; y: modelData.y; width: modelData.width; height: modelData.height
            radius: modelData.radius !== undefined ? modelData.radius : 4
            color: "#E0E0E0"
            clip: true
            Rectangle {
                x: shimmer.bandX - shape.x
                width: shimmer.bandWidth
                height: shape.height
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: shimmer.shimmerColors[0] }
                    GradientStop { position: 0.25; color: shimmer.shimmerColors[1] }
                    GradientStop { position: 0.5; color: shimmer.shimmerColors[2] }
                    GradientStop { position: 0.75; color: shimmer.shimmerColors[3] }
                    GradientStop { position: 1.0; color: shimmer.shimmerColors[4] }
                }
            }
        }
    }
}
