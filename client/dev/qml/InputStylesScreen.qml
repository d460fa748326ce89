import QtQuick
import Tandry.Ui

// Input styles (/dev/input-styles): a static gallery of composer designs in different visual styles.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property string title: "Input Styles"

    color: Theme.colors.groupped.background

    // name, corner radius, fill, border colour and width, send button shape ("circle", "square", "text",
    // "none"), and whether the field sits on a bar.
    readonly property var styles: [
        { name: "Rounded pill", radius: 22, fill: "input", border: "", borderWidth: 0, button: "circle", bar: false },
        { name: "Outlined", radius: 10, fill: "surface", border: "divider", borderWidth: 1, button: "circle", bar: false },
        { name: "Underlined", radius: 0, fill: "transparent", border: "", borderWidth: 0, button: "text", bar: false, underline: true },
        { name: "Square", radius: 0, fill: "input", border: "", borderWidth: 0, button: "square", bar: false },
        { name: "Soft card", radius: 16, fill: "surface", border: "", borderWidth: 0, button: "circle", bar: false, shadow: true },
        { name: "Bar with field", radius: 18, fill: "input", border: "", borderWidth: 0, button: "circle", bar: true },
        { name: "Thick border", radius: 12, fill: "surface", border: "primary", borderWidth: 2, button: "square", bar: false },
        { name: "Minimal", radius: 0, fill: "transparent", border: "", borderWidth: 0, button: "none", bar: false },
        { name: "Tinted", radius: 14, fill: "#1A007AFF", border: "", borderWidth: 0, button: "circle", bar: false },
        { name: "Success tint", radius: 14, fill: "#1A34C759", border: "#34C759", borderWidth: 1, button: "circle", bar: false },
        { name: "Warning tint", radius: 14, fill: "#1AFF9500", border: "#FF9500", borderWidth: 1, button: "text", bar: false },
        { name: "Dashed look", radius: 8, fill: "surface", border: "textSecondary", borderWidth: 1, button: "text", bar: false },
        { name: "Large pill", radius: 28, fill: "input", border: "", borderWidth: 0, button: "circle", bar: false, tall: true },
        { name: "Compact", radius: 6, fill: "input", border: "", borderWidth: 0, button: "square", bar: false, short: true },
        { name: "Bar, outlined", radius: 10, fill: "surface", border: "divider", borderWidth: 1, button: "text", bar: true },
        { name: "Inverted", radius: 20, fill: "text", border: "", borderWidth: 0, button: "circle", bar: false, inverted: true },
        { name: "Bordered bar", radius: 0, fill: "surface", border: "divider", borderWidth: 1, button: "square", bar: true },
        { name: "Floating", radius: 24, fill: "surface", border: "", borderWidth: 0, button: "circle", bar: false, shadow: true },
        { name: "Code style", radius: 6, fill: "input", border: "divider", borderWidth: 1, button: "text", bar: false, mono: true },
        { name: "Destructive outline", radius: 12, fill: "surface", border: "#FF3B30", borderWidth: 1, button: "circle", bar: false }
    ]

    function colour(key) {
        if (!key)
            return "transparent"
        if (key.startsWith("#") || key === "transparent")
            return key
        if (key === "input")
            return Theme.colors.input.background
        return Theme.colors[key]
    }

    ItemList {
        anchors.fill: parent
        Repeater {
            model: screen.styles
            ItemGroup {
                id: group
                required property var modelData
                required property int index
                title: (index + 1) + ". " + modelData.name
                Rectangle {
                    width: parent.width
                    height: field.height + 24
                    color: group.modelData.bar ? Theme.colors.groupped.background : "transparent"
                    SoftShadow { visible: group.modelData.shadow === true; anchors.fill: field; radius: field.radius }
                    Rectangle {
                        id: field
                        x: 16; y: 12
                        width: parent.width - 32
                        height: group.modelData.tall ? 56 : group.modelData.short ? 32 : 44
                        radius: group.modelData.radius
                        color: screen.colour(group.modelData.fill)
                        border.width: group.modelData.borderWidth
                        border.color: screen.colour(group.modelData.border)
                        Rectangle { visible: group.modelData.underline === true; anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.colors.divider }
                        UiText {
                            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                            text: "Type a message..."
                            face: group.modelData.mono ? Typography.mono : Typography.body
                            size: group.modelData.short ? 13 : 15
                            color: group.modelData.inverted ? Theme.colors.groupped.background : Theme.colors.input.placeholder
                        }
                        Rectangle {
                            visible: group.modelData.button === "circle" || group.modelData.button === "square"
                            anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                            width: parent.height - 12
                            height: width
                            radius: group.modelData.button === "circle" ? width / 2 : 6
                            color: group.modelData.inverted ? Theme.colors.groupped.background : Theme.colors.primary
                            Icon { anchors.centerIn: parent; name: "ionicons/arrow-up"; size: parent.width * 0.6; color: group.modelData.inverted ? Theme.colors.text : "white" }
                        }
                        UiText {
                            visible: group.modelData.button === "text"
                            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                            text: "Send"
                            weight: Font.DemiBold
                            color: Theme.colors.primary
                        }
                    }
                }
            }
        }
    }
}
