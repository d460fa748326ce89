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
    // The band's colour at a point across it, from however many colours were given.
    function colorAt(position) {
        const n = shimmerColors ? shimmerColors.length : 0
        return n === 0 ? "#E0E0E0" : shimmerColors[Math.round(position * (n - 1))]
    }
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
                    GradientStop { position: 0.0; color: shimmer.colorAt(0.0) }
                    GradientStop { position: 0.25; color: shimmer.colorAt(0.25) }
                    GradientStop { position: 0.5; color: shimmer.colorAt(0.5) }
                    GradientStop { position: 0.75; color: shimmer.colorAt(0.75) }
                    GradientStop { position: 1.0; color: shimmer.colorAt(1.0) }
                }
            }
        }
    }
}
