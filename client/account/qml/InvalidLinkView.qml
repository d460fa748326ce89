import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text

// A terminal screen opened without a key.
ColumnLayout {
    objectName: "invalidLinkView"
    width: parent ? parent.width : implicitWidth
    spacing: 10

    Item { Layout.preferredHeight: 16 }
    Icon { name: "ionicons/warning-outline"; size: 48; color: "#FF3B30"; Layout.alignment: Qt.AlignHCenter }
    UiText {
        Layout.alignment: Qt.AlignHCenter
        text: Translations.t("terminal.invalidConnectionLink")
        face: Typography.defaultFace("semiBold")
        size: 20
        color: Theme.colors.text
    }
    UiText {
        Layout.fillWidth: true
        Layout.leftMargin: 32
        Layout.rightMargin: 32
        text: Translations.t("terminal.invalidConnectionLinkDescription")
        size: 15
        color: Theme.colors.textSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
