import QtQuick
import Tandry.Ui

// The state of a tool call at the right of the message screen's navigation bar.
Item {
    id: indicator

    property var tool: ({})
    readonly property string state_: tool && tool.state ? tool.state : ""

    implicitWidth: 22
    implicitHeight: 22

    Spinner {
        anchors.centerIn: parent
        visible: indicator.state_ === "running"
        color: "#007AFF"
    }
    Icon {
        anchors.centerIn: parent
        visible: indicator.state_ === "completed" || indicator.state_ === "error"
        name: indicator.state_ === "completed" ? "ionicons/checkmark-circle" : "ionicons/close-circle"
        size: 22
        color: indicator.state_ === "completed" ? "#34C759" : "#FF3B30"
    }
}
