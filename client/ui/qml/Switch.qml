import QtQuick
import QtQuick.Controls as QQC
import Tandry.Ui

// A switch in the theme's colours, shown 10 ms after it is created.
QQC.Switch {
    id: control

    implicitWidth: 51 + leftPadding + rightPadding
    implicitHeight: 31 + topPadding + bottomPadding
    opacity: shown.ready ? 1 : 0
    Deferred { id: shown; enabled: false }

    indicator: Rectangle {
        implicitWidth: 51
        implicitHeight: 31
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? Theme.colors.switch.track.active : Theme.colors.switch.track.inactive
        FocusRing { shown: control.visualFocus; radius: parent.radius + 3 }
        Rectangle {
            width: 27
            height: 27
            radius: 13.5
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: Theme.colors.switch.thumb.active
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: null
}
