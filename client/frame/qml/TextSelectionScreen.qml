import QtQuick
import QtQuick.Controls
import Tandry.Ui
import Tandry.Text
import Tandry.Frame

// "/text-selection?textId=": a text another screen left in the one-shot store, selectable and copyable.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    // Taken once the screen is whole (its actions hold the client by then): the store gives a text only once.
    property var taken: ({})
    readonly property string text: taken.text || ""

    objectName: "textSelectionScreen"
    color: Theme.colors.surface

    RouteActions { id: actions; client: screen.client }

    function leave() { if (client && client.navigator) client.navigator.back() }

    Component.onCompleted: {
        taken = actions.takeText(routeParams.textId || "")
        if (taken.state === "missing")
            Modal.alert(Translations.t("common.error"), Translations.t("textSelection.noTextProvided"),
                        [{ text: Translations.t("common.ok"), onPress: screen.leave }])
        else if (taken.state === "notFound")
            Modal.alert(Translations.t("common.error"), Translations.t("textSelection.textNotFound"),
                        [{ text: Translations.t("common.ok"), onPress: screen.leave }])
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: 16
        TextArea {
            objectName: "selectableText"
            readOnly: true
            selectByMouse: true
            text: screen.text
            wrapMode: TextEdit.Wrap
            font: Typography.font(Typography.mono, 14)
            color: Theme.colors.text
            background: null
        }
    }

    IconButton {
        objectName: "copyText"
        anchors { top: parent.top; right: parent.right; margins: 16 }
        width: 24; height: 24
        enabled: screen.text !== ""
        icon: "ionicons/copy-outline"
        name: Translations.t("common.copy")
        hitSlop: 8
        onClicked: {
            copier.text = screen.text
            copier.selectAll()
            copier.copy()
            Modal.alert(Translations.t("textSelection.textCopied"))
        }
    }
    TextEdit { id: copier; visible: false }
}
