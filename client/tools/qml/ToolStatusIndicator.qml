import QtQuick
import Tandry.Ui
import Tandry.Tools

// The state of a tool call on the message screen: a pulsing dot while it waits for the user's consent, a
// spinner while running, a tick when done, a cross on error.
Item {
    id: indicator

    property string mark // "waiting", "spinner", "tick", "cross" or ""

    implicitWidth: 22
    implicitHeight: 22

    Spinner {
        objectName: "statusSpinner"
        visible: indicator.mark === "spinner"
        anchors.fill: parent
        color: "#007AFF"
    }
    StatusDot {
        objectName: "statusWaiting"
        visible: indicator.mark === "waiting"
        anchors.centerIn: parent
        size: 10
        isPulsing: visible
        color: "#FF9500"
    }
    Icon {
        objectName: "statusIcon"
        visible: indicator.mark === "tick" || indicator.mark === "cross"
        anchors.fill: parent
        name: indicator.mark === "tick" ? "tools/ionicons-checkmark-circle" : "tools/ionicons-close-circle"
        size: 22
        color: indicator.mark === "tick" ? "#34C759" : "#FF3B30"
    }
}
