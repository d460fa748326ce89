import QtQuick
import Tandry.Ui
import Tandry.Text

// Brings a collapsed sidebar back.
Item {
    id: button

    property var client: null
    property int size: 24
    property color color: Theme.colors.header.tint

    objectName: "sidebarExpand"
    implicitWidth: size
    implicitHeight: size
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: Translations.t("sidebar.expand")
    Keys.onReturnPressed: expand()
    Keys.onSpacePressed: expand()

    function expand() {
        if (client && client.storage)
            client.storage.setLocalSetting("sidebarCollapsed", false)
    }

    Icon { anchors.centerIn: parent; name: "ionicons/chevron-forward"; color: button.color; size: button.size }
    MouseArea { anchors.fill: parent; anchors.margins: -12; cursorShape: Qt.PointingHandCursor; onClicked: button.expand() }
}
