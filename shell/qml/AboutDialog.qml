import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tandry.Text
import Tandry.Ui

// The about panel: the product's name and version, on a card of the theme. It has the keyboard while open,
// on its OK button: Enter closes it, and so does Escape.
Dialog {
    id: dialog
    required property string productName
    required property string version
    anchors.centerIn: parent
    modal: true
    focus: true
    width: 300
    padding: 24
    topPadding: 28

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    background: Item {
        SoftShadow { anchors.fill: card; radius: card.radius }
        Rectangle {
            id: card
            anchors.fill: parent
            radius: 14
            color: Theme.colors.surface
            border.width: 1
            border.color: Theme.colors.modal.border
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8
        Image {
            source: "qrc:/tandry/icons/128x128.png"
            sourceSize.width: 64
            sourceSize.height: 64
            Layout.alignment: Qt.AlignHCenter
        }
        UiText {
            objectName: "aboutName"
            text: dialog.productName
            face: Typography.logo
            size: 22
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
        }
        UiText {
            objectName: "aboutVersion"
            text: Translations.t("changelog.version", { version: dialog.version })
            size: 14
            color: Theme.colors.textSecondary
            Layout.alignment: Qt.AlignHCenter
        }
        RoundButton {
            objectName: "aboutOk"
            focus: true
            title: Translations.t("common.ok")
            size: "normal"
            // Outlined in the text colour: the filled primary button is black in every theme, lost on a dark card.
            display: "inverted"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            Layout.preferredWidth: 120
            onPressed: dialog.close()
        }
    }
}
