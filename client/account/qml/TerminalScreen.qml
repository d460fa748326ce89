import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Text
import Tandry.Account

// "/terminal?KEY": where the companion's link lands. Accepting answers the terminal's request.
Item {
    id: screen

    property var client: null
    property var routeParams: ({})
    readonly property alias approval: approval
    readonly property string key: AccountText.terminalKeyFromParams(routeParams)

    objectName: "terminalScreen"

    LinkApproval {
        id: approval
        objectName: "terminalApproval"
        door: screen.client ? screen.client.account : null
        kind: LinkApproval.Terminal
        onAlert: (title, message) => Modal.alert(title, message, [{ text: "OK", onPress: () => approval.acknowledge() }])
        onSucceeded: if (screen.client) screen.client.navigator.back()
    }

    ItemList {
        anchors.fill: parent

        InvalidLinkView { visible: screen.key === "" }
        TerminalRequestView {
            visible: screen.key !== ""
            key: screen.key
            approval: approval
            onRejected: if (screen.client) screen.client.navigator.back()
        }
    }
}
