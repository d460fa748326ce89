import QtQuick
import Tandry.Ui

// One row of a grouped list: left slot, title and subtitle, then detail, spinner, right element or chevron.
Rectangle {
    id: row

    property string title
    // The title stands in for a missing one ("Untitled"): italic, in the secondary colour.
    property bool titleMuted: false
    property string subtitle
    property int subtitleLines: -2147483648
    property string detail
    // Title, subtitle and detail are plain text; a caller that means markup sets another format.
    property int textFormat: Text.PlainText
    property string icon
    property Component leftElement
    property Component rightElement
    property bool pressable: false
    property bool disabled: false
    property bool loading: false
    property bool selected: false
    property bool destructive: false
    property bool showChevron: true
    property bool showDivider: true
    // Set by the group: where the row sits.
    property int groupIndex: 0
    property int groupCount: 1
    readonly property bool dividerShown: UiRules.groupRowShowsDivider(groupIndex, groupCount, showDivider)

    signal pressed()
    signal longPressed()

    width: parent ? parent.width : implicitWidth
    implicitWidth: 360
    implicitHeight: Math.max(56, content.implicitHeight + 32)
    opacity: disabled ? 0.5 : 1
    color: "transparent"
    Accessible.selected: selected
    Accessible.role: pressable ? Accessible.Button : Accessible.ListItem
    Accessible.name: title
    activeFocusOnTab: mouse.enabled
    Keys.onPressed: (event) => {
        if (mouse.enabled && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
            event.accepted = true
            row.pressed()
        }
    }

    // The selected or pressed fill: the first and last rows shown in a group's card follow its rounded
    // corners instead of painting square ones over them.
    Rectangle {
        id: fill
        readonly property bool inCard: row.parent !== null && row.parent.objectName === "itemGroupCard"
        readonly property bool atTop: inCard && row.y < 0.5
        readonly property bool atBottom: inCard && row.y + row.height > row.parent.height - 0.5
        anchors.fill: parent
        color: row.selected ? Theme.colors.surfaceSelected
                            : (mouse.pressed && mouse.enabled ? Theme.colors.surfacePressed : "transparent")
        visible: color.a > 0
        radius: atTop || atBottom ? 16 : 0
        Rectangle {
            visible: fill.radius > 0 && !fill.atTop
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: fill.radius
            color: fill.color
        }
        Rectangle {
            visible: fill.radius > 0 && !fill.atBottom
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: fill.radius
            color: fill.color
        }
    }

    Row {
        id: content
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
        spacing: 0

        Item {
            id: leftSlot
            visible: row.leftElement !== null || row.icon !== ""
            width: visible ? 44 : 0
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            Loader { width: 32; height: 32; sourceComponent: row.leftElement }
            Icon { visible: row.leftElement === null; name: row.icon; color: Theme.colors.textSecondary; size: 28; anchors.centerIn: undefined; x: 2; y: 2 }
        }

        Column {
            id: texts
            width: content.width - leftSlot.width - rightSide.width
            anchors.verticalCenter: parent.verticalCenter
            UiText {
                objectName: "rowTitle"
                width: parent.width
                text: row.title
                textFormat: row.textFormat
                face: row.titleMuted ? Typography.defaultFace("italic") : Typography.body
                size: 16
                lineHeight: 24
                lineHeightMode: Text.FixedHeight
                verticalAlignment: Text.AlignVCenter
                letterSpacing: 0.15
                wrapMode: Text.Wrap
                maximumLineCount: UiRules.itemTitleLines(row.subtitle !== "")
                elide: Text.ElideRight
                color: row.destructive ? Theme.colors.textDestructive
                                       : row.titleMuted ? Theme.colors.textSecondary : Theme.colors.text
            }
            UiText {
                objectName: "rowSubtitle"
                visible: row.subtitle !== ""
                width: parent.width
                text: row.subtitle
                textFormat: row.textFormat
                size: 14
                wrapMode: Text.Wrap
                maximumLineCount: UiRules.itemSubtitleLines(row.subtitle, row.subtitleLines) || 10000
                elide: Text.ElideRight
                color: Theme.colors.textSecondary
            }
        }

        Row {
            id: rightSide
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            leftPadding: width > 0 ? 8 : 0
            UiText {
                objectName: "rowDetail"
                visible: row.detail !== "" && row.rightElement === null
                anchors.verticalCenter: parent.verticalCenter
                text: row.detail
                textFormat: row.textFormat
                size: 17
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Theme.colors.textSecondary
            }
            Spinner {
                visible: row.loading
                width: 20; height: 20
                color: Theme.colors.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
            Loader { sourceComponent: row.rightElement; anchors.verticalCenter: parent.verticalCenter }
            Icon {
                visible: UiRules.itemShowsChevron(row.pressable, row.showChevron, row.rightElement !== null)
                anchors.verticalCenter: parent.verticalCenter
                name: "ionicons/chevron-forward"
                color: Theme.colors.groupped.chevron
                size: 24
            }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: row.pressable && !row.disabled && !row.loading
        onClicked: row.pressed()
        onPressAndHold: row.longPressed()
    }
    // Tab reaches a pressable row; Return or Space presses it. The ring sits inside the row, which a group's
    // card clips.
    FocusRing { anchors.margins: 2; radius: Math.max(fill.radius - 2, 6) }
}
