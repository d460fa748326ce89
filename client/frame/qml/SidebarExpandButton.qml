import QtQuick
import Tandry.Ui
import Tandry.Text

// Brings a collapsed sidebar back.
IconButton {
    id: button

    property var client: null
    property int size: 24

    objectName: "sidebarExpand"
    implicitWidth: size
    implicitHeight: size
    icon: "ionicons/chevron-forward"
    iconSize: size
    name: Translations.t("sidebar.expand")
    hitSlop: 12
    onClicked: expand()

    function expand() {
        if (client && client.storage)
            client.storage.setLocalSetting("sidebarCollapsed", false)
    }
}
