import QtQuick
import Tandry.Ui

// List components (/dev/list-demo): grouped list rows in every variant.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    property string lastAction: ""
    property bool switchOn: true
    property int selectedIndex: 0

    color: Theme.colors.groupped.background

    ItemList {
        anchors.fill: parent
        ItemGroup {
            title: "Basic"
            footer: screen.lastAction === "" ? "Press or long-press a row." : "Last: " + screen.lastAction
            ItemRow { title: "Title only"; pressable: true; onPressed: screen.lastAction = "Title only" }
            ItemRow { title: "With subtitle"; subtitle: "A second line that explains the row"; pressable: true; onPressed: screen.lastAction = "With subtitle" }
            ItemRow { title: "With detail"; detail: "Detail"; pressable: true; onPressed: screen.lastAction = "With detail" }
            ItemRow { title: "Long press"; subtitle: "Hold to trigger"; pressable: true; onPressed: screen.lastAction = "pressed"; onLongPressed: screen.lastAction = "long-pressed" }
        }
        ItemGroup {
            title: "Icons and elements"
            ItemRow { title: "With icon"; icon: "ionicons/settings-outline"; pressable: true }
            ItemRow { title: "With switch"; showChevron: false; rightElement: Component { Switch { checked: screen.switchOn; onToggled: screen.switchOn = checked; Accessible.name: "With switch" } } }
            ItemRow { title: "No chevron"; pressable: true; showChevron: false }
        }
        ItemGroup {
            title: "States"
            Repeater {
                model: ["First", "Second", "Third"]
                ItemRow { required property string modelData; required property int index; title: modelData + " (selectable)"; selected: screen.selectedIndex === index; pressable: true; showChevron: false; onPressed: screen.selectedIndex = index }
            }
            ItemRow { title: "Loading"; loading: true; showChevron: false }
            ItemRow { title: "Disabled"; disabled: true; pressable: true }
            ItemRow { title: "Destructive"; destructive: true; pressable: true; showChevron: false }
        }
        ItemGroup {
            title: "Custom"
            ItemRow { title: "Custom colours"; color: "#1A007AFF"; subtitle: "A tinted background" }
            ItemRow { title: "No divider below"; showDivider: false }
            ItemRow { title: "Custom inset"; leftElement: Component { Item { width: 32; height: 32 } } }
        }
    }
}
