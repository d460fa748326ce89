import QtQuick

// Shows its content at once when enabled; otherwise 10 ms after it is created.
Item {
    id: deferred

    property bool enabled: true
    property bool ready: enabled
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item { id: holder; visible: deferred.ready; anchors.fill: parent }
    Timer { interval: 10; running: !deferred.ready; onTriggered: deferred.ready = true }
}
