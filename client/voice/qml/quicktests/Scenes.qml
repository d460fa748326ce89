import QtQuick
import QtQuick.Layouts
import Tandry.Ui
import Tandry.Voice

// The voice bar in one status, as the main view places it: across the top of the content and under the
// sidebar's segments.
Rectangle {
    id: root

    property string scene: "connected"
    property string themeId: "light"
    property var client: null
    readonly property bool ready: full.status === scene

    // A client whose failed start can be tried again, so that the error shows both of its buttons.
    QtObject {
        id: retryable
        property QtObject voice: QtObject { property QtObject assistant: QtObject { property bool canRetry: true } }
    }

    color: Theme.colors.groupped.background
    onThemeIdChanged: Theme.applyThemeChoice(themeId, "default")
    Component.onCompleted: Theme.applyThemeChoice(themeId, "default")

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            Layout.preferredWidth: Math.min(300, root.width * 0.4)
            Layout.fillHeight: true
            color: Theme.colors.surface
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                UiText { text: "Sessions"; size: 17; color: Theme.colors.text }
                VoiceStatusBar { variant: "sidebar"; client: retryable; status: root.scene; Layout.fillWidth: true }
                Item { Layout.fillHeight: true }
            }
        }
        Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; color: Theme.colors.divider }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            VoiceStatusBar { id: full; variant: "full"; client: retryable; status: root.scene; Layout.fillWidth: true }
            UiText {
                text: "Session content"
                color: Theme.colors.textSecondary
                Layout.margins: 16
            }
            Item { Layout.fillHeight: true }
        }
    }
}
