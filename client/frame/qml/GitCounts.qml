import QtQuick
import Tandry.Ui

// A project's unstaged line counts: "+n" and "-n", each only when above 0.
Row {
    property int added: 0
    property int removed: 0

    spacing: 2
    visible: added > 0 || removed > 0
    UiText { visible: parent.added > 0; text: "+" + parent.added; size: 11; face: Typography.defaultFace("semiBold"); color: Theme.colors.diff.addedText }
    UiText { visible: parent.removed > 0; text: "-" + parent.removed; size: 11; face: Typography.defaultFace("semiBold"); color: Theme.colors.diff.removedText }
}
