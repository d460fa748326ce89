import QtQuick
import Tandry.Ui

// The modal demo (/dev/modal-demo): the modal facade's alerts, confirmations, a custom modal and several in
// sequence, with the last result.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property string title: "Modal System"
    property string lastResult: "None yet"

    color: Theme.colors.groupped.background

    function sequence(step) {
        if (step > 3) {
            lastResult = "Sequence finished"
            return
        }
        Modal.alert("Step " + step + " of 3", "Press Next to go on.",
                    [{ text: "Next", onPress: () => screen.sequence(step + 1) }])
    }

    ItemList {
        anchors.fill: parent
        ItemGroup {
            title: "Alerts"
            ItemRow { objectName: "simpleAlert"; title: "Simple Alert"; pressable: true; onPressed: { Modal.alert("Hello"); screen.lastResult = "Simple alert shown" } }
            ItemRow { title: "Alert with Message"; pressable: true; onPressed: { Modal.alert("Heads up", "This alert carries a message under its title."); screen.lastResult = "Alert with message shown" } }
            ItemRow {
                title: "Alert with Buttons"
                pressable: true
                onPressed: Modal.alert("Choose", "Pick one of three.", [
                    { text: "Cancel", style: "cancel", onPress: () => screen.lastResult = "Cancel" },
                    { text: "Later", onPress: () => screen.lastResult = "Later" },
                    { text: "Delete", style: "destructive", onPress: () => screen.lastResult = "Delete" }])
            }
        }
        ItemGroup {
            title: "Confirmations"
            ItemRow { objectName: "confirm"; title: "Confirm"; pressable: true; onPressed: Modal.confirm("Continue?", "Do you want to go on?", {}, (ok) => screen.lastResult = "Confirm: " + (ok ? "confirmed" : "cancelled")) }
            ItemRow { title: "Destructive Confirm"; destructive: true; pressable: true; onPressed: Modal.confirm("Delete item", "This cannot be undone.", { confirmText: "Delete", destructive: true }, (ok) => screen.lastResult = "Destructive: " + (ok ? "deleted" : "kept")) }
        }
        ItemGroup {
            title: "Custom"
            ItemRow { objectName: "customModal"; title: "Custom Modal"; pressable: true; onPressed: { Modal.show(Qt.resolvedUrl("DemoModal.qml"), {}); screen.lastResult = "Custom modal shown" } }
            ItemRow { title: "Several in Sequence"; pressable: true; onPressed: screen.sequence(1) }
        }
        ItemGroup {
            title: "Last Result"
            ItemRow { objectName: "lastResult"; title: screen.lastResult; showChevron: false }
        }
    }
}
