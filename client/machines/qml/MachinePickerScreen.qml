import QtQuick
import Tandry.Ui
import Tandry.Text
import Tandry.Machines

// The active machines to start a new session on (/new/pick/machine, query `selectedId`). A press hands the
// machine to the new-session screen and goes back.
Rectangle {
    id: screen

    property var routeParams: ({})
    property var client: null
    readonly property string title: "Select Machine"
    readonly property alias model: machines
    signal chosen(string machineId)

    color: Theme.colors.groupped.background

    MachinePickerModel {
        id: machines
        sync: screen.client && screen.client.sync ? screen.client.sync : null
    }

    function choose(machineId) {
        NewSessionCallbacks.selectMachine(machineId)
        chosen(machineId)
        if (client && client.navigator)
            client.navigator.back()
    }

    UiText {
        objectName: "noMachines"
        visible: machines.rows.length === 0
        anchors.centerIn: parent
        text: "No machines available"
        size: 16
        color: Theme.colors.textSecondary
    }

    ItemList {
        anchors.fill: parent
        visible: machines.rows.length > 0
        Item { width: 1; height: 8 }
        ItemGroup {
            Repeater {
                model: machines.rows
                ItemRow {
                    required property var modelData
                    objectName: "machine:" + modelData.id
                    title: modelData.title
                    subtitle: modelData.subtitle
                    icon: "ionicons/desktop-outline"
                    rightElement: Component {
                        UiText { text: modelData.status; size: 15; color: modelData.status === Translations.t("status.online") ? Theme.colors.status.connected : Theme.colors.textSecondary }
                    }
                    selected: modelData.id === (screen.routeParams.selectedId || "")
                    pressable: true
                    showChevron: false
                    onPressed: screen.choose(modelData.id)
                }
            }
        }
    }
}
