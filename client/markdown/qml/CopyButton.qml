import QtQuick
import Tandry.Ui
import Tandry.Text
import Tandry.Markdown

// A copy mark that copies its text and shows a tick with "Copied" for 1500 ms.
Rectangle {
    id: button

    property string text
    // Or, for a text too long to hand around, where to read it when pressed.
    property var textOf: null
    readonly property bool copied: feedback.running

    function copy() {
        if (Clipboard.copy(button.textOf ? button.textOf() : button.text))
            feedback.restart()
    }

    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 12
    radius: 6
    color: mouse.containsMouse ? Theme.colors.surfacePressed : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: copied ? Translations.t("common.copied") : Translations.t("common.copy")
    activeFocusOnTab: true
    Keys.onReturnPressed: copy()
    Keys.onSpacePressed: copy()

    Timer { id: feedback; interval: 1500 }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: button.copied ? "ionicons/checkmark" : "ionicons/copy-outline"
            color: button.copied ? Theme.colors.status.connected : Theme.colors.textSecondary
            size: 16
        }
        UiText {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.copied
            text: Translations.t("common.copied")
            color: Theme.colors.status.connected
            size: 12
        }
    }
    FocusRing { radius: 9 }
    UiToolTip { text: button.Accessible.name; shown: mouse.containsMouse || button.activeFocus; pressed: mouse.pressed }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.copy()
    }
}
