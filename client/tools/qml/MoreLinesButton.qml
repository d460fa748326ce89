import QtQuick
import Tandry.Ui
import Tandry.Tools

// "Show N more lines" under a text or diff cut to its first piece; pressing it asks for the rest.
UiText {
    id: button

    property int hiddenLines: 0
    signal pressed()

    visible: hiddenLines > 0
    height: visible ? implicitHeight + 16 : 0
    verticalAlignment: Text.AlignVCenter
    text: ToolViews.moreLinesLabel(hiddenLines)
    textFormat: Text.PlainText
    size: 13
    color: Theme.colors.textLink
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: button.pressed()
    Keys.onSpacePressed: button.pressed()
    FocusRing { radius: 4 }
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: button.pressed() }
}
