import QtQuick
import Tandry.Ui

// A row holding one switch: Tab stops on the row, and Return, Space or a click toggles it.
ItemRow {
    id: row

    property bool checked: false
    signal toggled(bool on)

    pressable: true
    showChevron: false
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    onPressed: row.toggled(!row.checked)
    rightElement: Component {
        Switch {
            objectName: "rowSwitch"
            checked: row.checked
            focusPolicy: Qt.NoFocus
            onToggled: { const on = checked; checked = Qt.binding(() => row.checked); row.toggled(on) }
        }
    }
}
