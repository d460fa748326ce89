import QtQuick
import QtQuick.Layouts
import Tandry.Ui

// A navigation header: left slot, title and subtitle, right slot, 56 high, centred within 800.
Rectangle {
    id: header

    property alias titleItem: titleSlot.data
    property string title
    property string subtitle
    property color tint: Theme.colors.header.tint
    property Component headerLeft
    property Component headerRight
    property bool headerShadowVisible: true
    property bool headerTransparent: false
    property real topInset: 0
    // Handed to the side slots' elements that declare `canGoBack` / `tint`.
    property bool canGoBack: false
    // An element placed in titleItem is shown in place of the text title.
    readonly property bool titleElementShown: {
        for (let i = 0; i < titleSlot.children.length; ++i)
            if (titleSlot.children[i] !== titleText && titleSlot.children[i].visible)
                return true
        return false
    }

    implicitHeight: Typography.headerHeight + topInset
    color: headerTransparent ? "transparent" : Theme.colors.header.background
    z: 1

    Rectangle {
        // The soft shadow under the bar.
        visible: header.headerShadowVisible && !header.headerTransparent
        anchors { left: parent.left; right: parent.right; top: parent.bottom }
        height: 3
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.15) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    RowLayout {
        anchors { top: parent.top; topMargin: header.topInset; horizontalCenter: parent.horizontalCenter }
        width: Math.min(parent.width, Typography.headerMaxWidth) - 32
        height: Typography.headerHeight
        spacing: 0

        Loader { sourceComponent: header.headerLeft; Layout.alignment: Qt.AlignVCenter; onLoaded: header.handSlotArguments(item) }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.alignment: Qt.AlignVCenter
            spacing: 0

            Item {
                id: titleSlot
                Layout.fillWidth: true
                implicitHeight: childrenRect.height > 0 ? childrenRect.height : titleText.implicitHeight
                UiText {
                    id: titleText
                    visible: header.title !== "" && !header.titleElementShown
                    width: parent.width
                    text: header.title
                    face: Typography.header
                    size: 17
                    elide: Text.ElideRight
                    color: header.tint
                }
            }
            UiText {
                visible: header.subtitle !== ""
                Layout.fillWidth: true
                text: header.subtitle
                size: 13
                color: Theme.colors.header.tint
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        Loader { sourceComponent: header.headerRight; Layout.alignment: Qt.AlignVCenter; onLoaded: header.handSlotArguments(item) }
    }

    function handSlotArguments(item) {
        if ("canGoBack" in item)
            item.canGoBack = Qt.binding(() => header.canGoBack)
        if ("tint" in item)
            item.tint = Qt.binding(() => header.tint)
    }
}
