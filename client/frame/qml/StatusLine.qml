import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text

// The connection status under a title: a 6-point dot and the status word in the status colour; nothing for a
// status it does not know.
RowLayout {
    id: line

    property string status: "disconnected"
    property int fontSize: 12
    readonly property bool known: ["connected", "connecting", "disconnected", "error"].indexOf(status) >= 0
    readonly property color tone: known ? Theme.color("status." + status) : "transparent"

    visible: known
    spacing: 4

    StatusDot { color: line.tone; isPulsing: line.status === "connecting"; size: 6; Layout.alignment: Qt.AlignVCenter }
    UiText {
        objectName: "statusWord"
        text: line.known ? Translations.t("status." + line.status) : ""
        color: line.tone
        size: line.fontSize
        Layout.alignment: Qt.AlignVCenter
    }
}
