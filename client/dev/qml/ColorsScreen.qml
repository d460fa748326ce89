import QtQuick
import Tandry.Ui

// Colors (/dev/colors): the system colour swatches and the theme's own colours, with examples.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null

    color: Theme.colors.groupped.background

    readonly property var system: [
        { name: "Tint", value: "#007AFF" }, { name: "Success", value: "#34C759" },
        { name: "Warning", value: "#FF9500" }, { name: "Destructive", value: "#FF3B30" }
    ]
    readonly property var greys: [
        { name: "Grey", value: "#8E8E93" }, { name: "Grey 2", value: "#AEAEB2" }, { name: "Grey 3", value: "#C7C7CC" },
        { name: "Grey 4", value: "#D1D1D6" }, { name: "Grey 5", value: "#E5E5EA" }, { name: "Grey 6", value: "#F2F2F7" }
    ]
    readonly property var themed: ["surface", "surfacePressed", "surfaceSelected", "text", "textSecondary", "textDestructive", "divider", "primary"]

    component Swatch: ItemRow {
        property color swatch
        showChevron: false
        leftElement: Component {
            Rectangle { width: 32; height: 32; radius: 8; color: swatch; border.width: 1; border.color: Theme.colors.divider }
        }
    }

    ItemList {
        anchors.fill: parent
        ItemGroup {
            title: "System Colors"
            Repeater { model: screen.system; Swatch { required property var modelData; title: modelData.name; detail: modelData.value; swatch: modelData.value } }
        }
        ItemGroup {
            title: "Grey Scale"
            Repeater { model: screen.greys; Swatch { required property var modelData; title: modelData.name; detail: modelData.value; swatch: modelData.value } }
        }
        ItemGroup {
            title: "Backgrounds"
            Swatch { title: "Grouped background"; swatch: Theme.colors.groupped.background; detail: String(Theme.colors.groupped.background) }
            Repeater { model: screen.themed; Swatch { required property string modelData; title: modelData; swatch: Theme.colors[modelData]; detail: String(Theme.colors[modelData]) } }
        }
        ItemGroup {
            title: "Examples"
            ItemRow { title: "Saved"; subtitle: "A success state"; showChevron: false; leftElement: Component { Icon { name: "ionicons/checkmark-circle"; color: "#34C759"; size: 28; x: 2; y: 2 } } }
            ItemRow { title: "Unsaved changes"; subtitle: "A warning state"; showChevron: false; leftElement: Component { Icon { name: "ionicons/alert-circle"; color: "#FF9500"; size: 28; x: 2; y: 2 } } }
            ItemRow { title: "Delete"; subtitle: "A destructive action"; destructive: true; showChevron: false }
        }
    }
}
