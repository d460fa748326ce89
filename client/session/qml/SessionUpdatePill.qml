import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text

// "CLI Update Required": a pill that a tap anywhere dismisses for this machine and version.
Rectangle {
    id: pill

    signal dismissed()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 30
    radius: height / 2
    color: "#FFF3CD"
    border.width: 1
    border.color: Qt.rgba(1, 0.584, 0, 0.35)

    // It floats over the messages: a soft shadow lifts it off the text below.
    SoftShadow { anchors.fill: parent; z: -1; radius: pill.radius; blur: 8; offsetY: 2 }

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Icon { Layout.preferredWidth: 14; Layout.preferredHeight: 14; name: "ionicons/warning"; size: 14; color: "#FF9500" }
        UiText { text: Translations.t("sessionInfo.cliVersionOutdated"); size: 12; weight: Font.DemiBold; color: "#856404" }
        Icon { Layout.preferredWidth: 12; Layout.preferredHeight: 12; name: "ionicons/close"; size: 12; color: "#856404" }
    }
    PressArea { objectName: "updatePillArea"; name: Translations.t("sessionInfo.cliVersionOutdated"); radius: pill.radius; onActivated: pill.dismissed() }
}
