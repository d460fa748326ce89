import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text

// The connection status under a title: a 6-point dot and the status word in the status colour; nothing for a
// status it does not know. While the channel is in error, why it failed follows the word (the whole of it
// also as a tooltip on hover and focus), and while it is down a "Retry" asks it to try again at once.
RowLayout {
    id: line

    property string status: "disconnected"
    // "refused", "unreachable", "badAnswer" or "timedOut" while the status is "error".
    property string failure: ""
    property int fontSize: 12
    // The most the line may take (0: as much as it needs); the reason is cut short to fit, and shows whole
    // as a tooltip.
    property real maxWidth: 0
    // Whether a retry can be asked for here (a channel exists behind the line).
    property bool canRetry: false
    signal retry()
    readonly property bool known: ["connected", "connecting", "disconnected", "error"].indexOf(status) >= 0
    readonly property color tone: known ? Theme.color("status." + status) : "transparent"
    readonly property string reason: status === "error" && failure !== ""
        ? Translations.t("status.error" + failure.charAt(0).toUpperCase() + failure.slice(1)) : ""

    objectName: "statusLine"
    visible: known
    spacing: 4

    StatusDot { color: line.tone; isPulsing: line.status === "connecting"; size: 6; Layout.alignment: Qt.AlignVCenter }
    UiText {
        id: word
        objectName: "statusWord"
        text: line.known ? Translations.t("status." + line.status) : ""
        color: line.tone
        size: line.fontSize
        Layout.alignment: Qt.AlignVCenter
    }
    UiText {
        id: reasonText
        objectName: "statusReason"
        visible: line.reason !== ""
        text: "· " + line.reason
        color: line.tone
        size: line.fontSize
        elide: Text.ElideRight
        Layout.maximumWidth: line.maxWidth > 0
            ? Math.max(40, line.maxWidth - 6 - word.implicitWidth - (retry.visible ? retry.implicitWidth : 0) - 3 * line.spacing)
            : 200
        Layout.alignment: Qt.AlignVCenter
        HoverHandler { id: reasonHover }
        UiToolTip { text: line.reason; shown: reasonHover.hovered && reasonText.truncated }
    }
    Item {
        id: retry
        objectName: "statusRetry"
        visible: line.canRetry && (line.status === "error" || line.status === "disconnected")
        implicitWidth: retryText.implicitWidth + 8
        implicitHeight: retryText.implicitHeight + 2
        Layout.alignment: Qt.AlignVCenter
        UiText {
            id: retryText
            anchors.centerIn: parent
            text: Translations.t("common.retry")
            color: Theme.colors.textLink
            size: line.fontSize
            font.underline: retryPress.hovered || retryPress.activeFocus
        }
        PressArea {
            id: retryPress
            name: line.reason !== "" ? Translations.t("common.retry") + " (" + line.reason + ")" : Translations.t("common.retry")
            tip: true
            radius: 4
            onActivated: line.retry()
        }
    }
}
