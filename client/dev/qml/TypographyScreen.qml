import QtQuick
import Tandry.Ui

// Typography (/dev/typography): the three families in their weights, a size scale and usage examples. The
// logo face is meant only for the logo.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null

    color: Theme.colors.groupped.background

    component Sample: Item {
        property alias text: label.text
        property alias face: label.face
        property alias size: label.size
        property alias weight: label.weight
        property string note
        width: parent ? parent.width : 0
        height: column.implicitHeight + 20
        Column {
            id: column
            x: 16
            y: 10
            width: parent.width - 32
            spacing: 2
            UiText { id: label; width: parent.width; wrapMode: Text.Wrap }
            UiText { visible: text !== ""; text: note; size: 12; color: Theme.colors.textSecondary }
        }
    }

    ItemList {
        anchors.fill: parent
        ItemGroup {
            title: "Default (sans)"
            Sample { text: "The quick brown fox jumps over the lazy dog"; face: Typography.body; size: 17; note: "Regular" }
            Sample { text: "The quick brown fox jumps over the lazy dog"; face: Typography.body; size: 17; weight: Font.DemiBold; note: "SemiBold" }
            Sample { text: "The quick brown fox jumps over the lazy dog"; face: Typography.body; size: 17; weight: Font.Bold; note: "Bold" }
        }
        ItemGroup {
            title: "Monospace"
            Sample { text: "const answer = 42; // mono"; face: Typography.mono; size: 15; note: "Regular" }
            Sample { text: "const answer = 42; // mono"; face: Typography.mono; size: 15; weight: Font.DemiBold; note: "SemiBold" }
        }
        ItemGroup {
            title: "Logo"
            footer: "Only for the logo."
            Sample { text: "Tandry"; face: Typography.logo; size: 28 }
        }
        ItemGroup {
            title: "Size Scale"
            Repeater {
                model: [34, 28, 22, 20, 17, 15, 13, 12, 11]
                Sample { required property int modelData; text: modelData + " pt"; face: Typography.body; size: modelData }
            }
        }
        ItemGroup {
            title: "Usage"
            Sample { text: "Screen title"; face: Typography.header; size: 17; weight: Font.DemiBold; note: "Header, 17 SemiBold" }
            Sample { text: "Body text of a message that wraps over lines when it is long enough to need it."; face: Typography.body; size: 16; note: "Body, 16" }
            Sample { text: "Secondary caption"; face: Typography.body; size: 13; note: "Caption, 13" }
            Sample { text: "git status --short"; face: Typography.mono; size: 13; note: "Code, 13 mono" }
        }
    }
}
