import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Agents

// A gateway connection screen: the gateway group with its form and footer.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    property string variant: "tui"
    property string footer: ""
    readonly property alias form: form

    color: Theme.colors.groupped.background

    QQC.ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        Column {
            width: scroll.availableWidth
            ItemGroup {
                title: Translations.t("agents.gatewaySectionTitle")
                Item {
                    width: parent.width
                    implicitHeight: form.implicitHeight + 32
                    height: implicitHeight
                    GatewayConfigForm {
                        id: form
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                        client: screen.client
                        variant: screen.variant
                        footer: screen.footer
                    }
                }
            }
        }
    }
}
