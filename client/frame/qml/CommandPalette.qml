import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Frame

// The command palette's card, shown in the UI kit's palette overlay: a search field over the grouped commands.
// Arrow keys move the selection, Enter runs it, Escape closes.
Rectangle {
    id: paletteCard

    property var client: null
    signal closed()

    objectName: "commandPalette"
    implicitHeight: Math.min(column.implicitHeight, (Window.height || 800) * 0.6)
    radius: 16
    color: Theme.colors.surface
    border.width: 1
    border.color: Theme.colors.divider
    clip: true

    CommandPaletteModel {
        id: commands
        storage: paletteCard.client ? paletteCard.client.storage : null
    }

    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    // Only a pointer that moves selects the row it is on. Rows made or scrolled under a resting pointer (a new
    // query, the arrow keys) hear it too, at the same place in the window: those leave the selection to the keys.
    // The first place heard is only noted, as the palette may have opened under the pointer.
    property point pointerAt
    property bool pointerKnown: false
    function pointerMoved(scenePoint) {
        const moved = pointerKnown && (scenePoint.x !== pointerAt.x || scenePoint.y !== pointerAt.y)
        pointerAt = scenePoint
        pointerKnown = true
        return moved
    }

    // The palette's keys, heard from wherever the focus is inside it (the field hands them here first): Escape and
    // Ctrl+K close it, the arrows move the selection, Enter runs it; anything else is typing, for the field.
    Keys.onPressed: (event) => {
        const ctrlK = event.key === Qt.Key_K && (event.modifiers & (Qt.ControlModifier | Qt.ShiftModifier)) === Qt.ControlModifier
        if (event.key === Qt.Key_Escape || ctrlK) {
            closed()
        } else if (event.key === Qt.Key_Down) {
            commands.moveDown()
            results.reveal()
        } else if (event.key === Qt.Key_Up) {
            commands.moveUp()
            results.reveal()
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            run()
        } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            // The field is the palette's one stop: Tab never leaves for the screens under the backdrop, where
            // no key would reach the palette again.
            field.forceActiveFocus()
        } else if (!field.activeFocus && event.text !== "" && event.text.charCodeAt(0) >= 32
                   && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier))) {
            field.forceActiveFocus()
            field.insert(field.cursorPosition, event.text)
        } else {
            return
        }
        event.accepted = true
    }

    function run() {
        const command = commands.selectedCommand()
        if (!command.id)
            return
        const navigator = client ? client.navigator : null
        if (command.id === "sign-out") {
            // The question outlives the palette, which closes now.
            SignOut.ask(client)
        } else if (command.sessionId) {
            navigator.navigateToSession(command.sessionId)
        } else if (command.path === "/") {
            navigator.popToHome()
        } else {
            navigator.push(command.path)
        }
        closed()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            implicitHeight: field.implicitHeight + 48
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.colors.divider }
            TextField {
                id: field
                objectName: "paletteInput"
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 32; rightMargin: 32 }
                font: Typography.font(Typography.body, 20)
                color: Theme.colors.text
                placeholderText: Translations.t("commandPalette.placeholder")
                placeholderTextColor: Theme.colors.textSecondary
                background: null
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onTextChanged: commands.query = text
                // The palette's keys first (above), before the field's own: its Ctrl+K would delete to the end of
                // the line, its Tab would move on.
                Keys.forwardTo: [paletteCard]
                Component.onCompleted: forceActiveFocus()
            }
        }

        ListView {
            id: results
            objectName: "paletteResults"
            readonly property int titleHeight: 32
            readonly property int rowHeight: 56
            // Ends on a row's edge (a cut row hides that the list goes on), unless not even one row fits.
            readonly property int shownHeight: {
                const room = Math.floor((Window.height || 800) * 0.4) - 16
                const whole = commands.commandCount >= 0 ? commands.wholeRowsHeight(titleHeight, rowHeight, room) : 0
                return whole > 0 ? whole : Math.max(0, Math.min(contentHeight, room))
            }
            readonly property bool scrolls: contentHeight > shownHeight + 1
            Layout.fillWidth: true
            // The gaps around the list lie outside it, so that what it clips is only ever whole rows.
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            implicitHeight: shownHeight
            Layout.preferredHeight: implicitHeight
            clip: true
            model: commands
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                objectName: "paletteScrollBar"
                policy: results.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            // Keeps the selected command whole in view after an arrow key, with its group's title when it is the
            // group's first. (Only the keys: a hovered row never scrolls the list under the pointer.) The list
            // glides there: the place is found by positioning at once, then the list goes back and moves to it
            // over a few frames (at once when motion is reduced).
            function reveal() {
                const row = commands.selectedRow
                if (row < 0)
                    return
                const from = contentY
                if (glide.running) {
                    glide.stop()
                    contentY = glide.to
                }
                if (row <= 1) {
                    positionViewAtBeginning()
                } else {
                    if (commands.isGroupTitle(row - 1))
                        positionViewAtIndex(row - 1, ListView.Contain)
                    positionViewAtIndex(row, ListView.Contain)
                }
                const to = contentY
                if (Theme.reducedMotion || Math.abs(to - from) < 1)
                    return
                contentY = from
                glide.from = from
                glide.to = to
                glide.start()
            }
            NumberAnimation {
                id: glide
                objectName: "paletteGlide"
                target: results
                property: "contentY"
                duration: 160
                easing.type: Easing.OutCubic
            }
            // New results start from their own top: a glide toward a place in the old ones ends there.
            onCountChanged: glide.stop()
            onMovementStarted: glide.stop()
            delegate: Loader {
                id: rowLoader
                required property string kind
                required property string title
                required property string subtitle
                required property string icon
                required property string shortcut
                required property int commandIndex
                required property bool selected
                width: ListView.view.width
                sourceComponent: kind === "header" ? groupTitle : commandRow
                // A plain copy of the row, so that a component never reads a row the model has dropped.
                onLoaded: item.row = Qt.binding(() => ({ title: rowLoader.title, subtitle: rowLoader.subtitle,
                                                         icon: rowLoader.icon, shortcut: rowLoader.shortcut,
                                                         commandIndex: rowLoader.commandIndex,
                                                         selected: rowLoader.selected }))
            }
        }

        UiText {
            visible: commands.commandCount === 0
            objectName: "paletteEmpty"
            text: "No commands found"
            color: Theme.colors.textSecondary
            size: 15
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.bottomMargin: 32
        }
    }

    // More rows below: the list's lower edge fades into the card (beside the scroll bar).
    Rectangle {
        objectName: "paletteMoreBelow"
        // Inside the rows' inset, clear of the card's rounded corners.
        x: results.x + 8
        y: results.y + results.height - height
        width: results.width - 8 - 14
        height: 28
        visible: results.scrolls && !results.atYEnd
        gradient: Gradient {
            GradientStop { position: 0; color: paletteCard.tint(Theme.colors.surface, 0) }
            GradientStop { position: 1; color: Theme.colors.surface }
        }
    }

    Component {
        id: groupTitle
        Item {
            id: groupItem
            property var row: ({})
            implicitHeight: 32
            UiText {
                x: 24
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                text: groupItem.row.title || ""
                size: 12
                face: Typography.defaultFace("semiBold")
                letterSpacing: 0.8
                color: Theme.colors.textSecondary
            }
        }
    }

    Component {
        id: commandRow
        Item {
            id: item
            property var row: ({ title: "", subtitle: "", icon: "", shortcut: "", commandIndex: -1, selected: false })
            implicitHeight: 56
            Rectangle {
                anchors { fill: parent; leftMargin: 8; rightMargin: 8; topMargin: 2; bottomMargin: 2 }
                radius: 10
                color: item.row.selected ? paletteCard.tint(Theme.colors.primary, 0.12)
                       : (hover.pressed ? Theme.colors.surfacePressed : (hover.containsMouse ? Theme.colors.surfaceHigh : "transparent"))
                border.width: item.row.selected ? 1 : 0
                border.color: paletteCard.tint(Theme.colors.primary, 0.3)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 12
                    Rectangle {
                        implicitWidth: 32; implicitHeight: 32; radius: 8
                        color: Theme.colors.surfaceHigh
                        Icon {
                            anchors.centerIn: parent
                            name: item.row.icon ? "ionicons/" + item.row.icon : ""
                            size: 20
                            color: item.row.selected ? Theme.colors.primary : Theme.colors.textSecondary
                        }
                    }
                    ColumnLayout {
                        spacing: 1
                        Layout.fillWidth: true
                        UiText { text: item.row.title; size: 15; color: Theme.colors.text; elide: Text.ElideRight; Layout.fillWidth: true }
                        UiText { text: item.row.subtitle; size: 13; color: Theme.colors.textSecondary; elide: Text.ElideRight; Layout.fillWidth: true }
                    }
                    Rectangle {
                        visible: item.row.shortcut !== ""
                        implicitWidth: shortcutText.implicitWidth + 12; implicitHeight: 22; radius: 6
                        color: Theme.colors.surfaceHigh
                        UiText { id: shortcutText; anchors.centerIn: parent; text: item.row.shortcut; face: Typography.mono; size: 12; color: Theme.colors.textSecondary }
                    }
                }
            }
            MouseArea {
                id: hover
                anchors.fill: parent
                hoverEnabled: true
                function follow() {
                    if (paletteCard.pointerMoved(hover.mapToItem(null, hover.mouseX, hover.mouseY)))
                        commands.selectedIndex = item.row.commandIndex
                }
                onEntered: follow()
                onPositionChanged: follow()
                onClicked: { commands.selectedIndex = item.row.commandIndex; paletteCard.run() }
            }
        }
    }
}
