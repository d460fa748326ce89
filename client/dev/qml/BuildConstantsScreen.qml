import QtQuick
import Tandry.Ui
import Tandry.Dev
import Tandry.Markdown

// Build constants (/dev/build-constants): the build configuration, the manifest, the toolkit's runtime
// constants and the loaded app configuration, each a collapsible JSON section with a copy button. Values
// whose names speak of secrets are masked, and so are the secrets of addresses (user info, query tokens).
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property string title: "Build Constants"
    readonly property alias model: constants

    color: Theme.colors.groupped.background

    // The app configuration is what the program loaded from its build-time configuration.
    BuildConstantsModel { id: constants }

    function copy(text) {
        if (Clipboard.copy(text))
            Modal.alert("Copied", "JSON data copied to clipboard")
        else
            Modal.alert("Error", "Failed to copy to clipboard")
    }

    ItemList {
        anchors.fill: parent
        Repeater {
            model: constants.sections
            ItemGroup {
                id: section
                required property var modelData
                property bool expanded: modelData.expanded
                objectName: "section:" + modelData.title
                title: modelData.title
                ItemRow {
                    objectName: "toggle"
                    visible: section.modelData.available
                    title: section.expanded ? "Hide" : "Show"
                    icon: section.expanded ? "ionicons/chevron-down" : "ionicons/chevron-forward"
                    pressable: true
                    showChevron: false
                    Accessible.name: (section.expanded ? "Hide " : "Show ") + section.modelData.title
                    onPressed: section.expanded = !section.expanded
                }
                Item {
                    visible: section.modelData.available && section.expanded
                    width: parent.width
                    height: visible ? json.implicitHeight + 24 : 0
                    SelectableText {
                        id: json
                        objectName: "json"
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12; leftMargin: 16 }
                        text: section.modelData.text
                        face: Typography.mono
                        size: 12
                        wrapMode: Text.WrapAnywhere
                    }
                }
                ItemRow {
                    objectName: "copy"
                    visible: section.modelData.available
                    title: "Copy JSON"
                    icon: "ionicons/copy-outline"
                    pressable: true
                    showChevron: false
                    Accessible.name: "Copy " + section.modelData.title
                    onPressed: screen.copy(section.modelData.text)
                }
                ItemRow {
                    visible: !section.modelData.available
                    title: "Not available"
                    showChevron: false
                }
            }
        }
    }
}
