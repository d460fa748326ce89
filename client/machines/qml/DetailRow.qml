import QtQuick
import Tandry.Ui

// One "label — value" row of the machine screen's daemon and machine groups; `row` is {key, label, value,
// mono, size}.
ItemRow {
    id: detailRow

    property var row: ({})

    objectName: "detail:" + (row.key || "")
    title: row.label || ""
    showChevron: false
    rightElement: Component {
        UiText {
            width: Math.min(implicitWidth, detailRow.width * 0.6)
            text: detailRow.row.value || ""
            face: detailRow.row.mono ? Typography.mono : Typography.body
            size: detailRow.row.size > 0 ? detailRow.row.size : 15
            color: Theme.colors.textSecondary
            elide: Text.ElideMiddle
            maximumLineCount: 1
            horizontalAlignment: Text.AlignRight
        }
    }
}
