import QtQuick
import Tandry.Ui

// A titled card of rows, centred within 800 points. The last row never shows a divider.
Item {
    id: group

    property string title
    // An element drawn unchanged in the title's place, instead of a text title.
    property Component titleElement
    property string footer
    default property alias rows: card.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: 400
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: Math.min(group.width, Typography.maxWidth) - 8
        anchors.horizontalCenter: parent.horizontalCenter

        Item {
            width: parent.width
            height: group.titleElement ? titleElementLoader.height + 24
                  : group.title === "" ? 16 : titleText.implicitHeight + 24
            Loader {
                id: titleElementLoader
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 24; rightMargin: 24; bottomMargin: 8 }
                sourceComponent: group.titleElement
            }
            UiText {
                id: titleText
                objectName: "groupTitle"
                visible: group.title !== "" && !group.titleElement
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 24; rightMargin: 24; bottomMargin: 8 }
                text: group.title.toUpperCase()
                size: 14
                weight: Font.Medium
                letterSpacing: 0.1
                color: Theme.colors.groupped.sectionTitle
                elide: Text.ElideRight
            }
        }

        Rectangle {
            width: parent.width - 24
            x: 12
            height: card.implicitHeight
            radius: 16
            color: Theme.colors.surface
            clip: true
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, Theme.dark ? 0.3 : 0.06)

            Column {
                id: card
                objectName: "itemGroupCard"
                width: parent.width
                onChildrenChanged: group.markLastRow()
            }
        }

        Item {
            visible: group.footer !== ""
            width: parent.width
            height: visible ? footerText.implicitHeight + 24 : 0
            UiText {
                id: footerText
                anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; rightMargin: 24; topMargin: 8 }
                text: group.footer
                size: 14
                wrapMode: Text.Wrap
                color: Theme.colors.groupped.sectionTitle
            }
        }
    }

    function markLastRow() {
        const n = card.children.length
        for (let i = 0; i < n; ++i) {
            const row = card.children[i]
            if (row.groupIndex !== undefined) {
                row.groupIndex = i
                row.groupCount = n
            }
        }
    }
}
