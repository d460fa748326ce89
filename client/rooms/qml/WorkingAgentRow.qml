import QtQuick
import Tandry.Ui
import Tandry.Rooms

// An agent at work: its last three steps (or every step in the live-work panel), the running one with an
// orb in the state of its kind (a spinner in the panel); without steps, a listening orb. The orbs draw only
// while on screen.
Column {
    id: row
    required property var modelData
    property bool fullLog: false
    spacing: 3
    leftPadding: fullLog ? 0 : 16
    bottomPadding: 6

    Row {
        spacing: 8
        RoomAvatar { size: 24; name: row.modelData.name; color: row.modelData.color || Theme.colors.rooms.accent; avatarUrl: row.modelData.avatarUrl; isAgent: true }
        UiText { text: row.modelData.name; size: 14; weight: Font.DemiBold; color: row.modelData.color || Theme.colors.rooms.accent; anchors.verticalCenter: parent.verticalCenter }
        RoomsPill { text: "AGENT"; anchors.verticalCenter: parent.verticalCenter }
        ThinkingOrb {
            objectName: "thinkingOrb"
            visible: row.modelData.steps.length === 0 && !row.fullLog
            size: 20
            orbState: "listening"
            accessibilityLabel: row.modelData.name + " is thinking"
            anchors.verticalCenter: parent.verticalCenter
        }
        UiText {
            visible: row.modelData.steps.length === 0 || row.fullLog
            text: row.fullLog ? row.modelData.status : row.modelData.name + " is thinking"
            size: 13
            color: Theme.colors.rooms.textFaint
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Repeater {
        model: row.fullLog ? row.modelData.log : row.modelData.steps
        Column {
            id: step
            required property var modelData
            property bool open: false
            x: 32
            Row {
                spacing: 6
                UiText { visible: step.modelData.kind === "run"; text: "$"; face: Typography.mono; size: 13; color: Theme.colors.rooms.textDim }
                Icon { visible: step.modelData.kind !== "run" && step.modelData.icon !== ""; name: "ionicons/" + (step.modelData.icon || "ellipse"); size: 13; color: Theme.colors.rooms.textDim; anchors.verticalCenter: parent.verticalCenter }
                UiText { text: step.modelData.text; face: step.modelData.kind === "run" ? Typography.mono : Typography.body; size: 13; color: Theme.colors.rooms.textDim; width: Math.min(implicitWidth, row.width - 120); elide: Text.ElideRight }
                UiText { visible: step.modelData.outcome !== ""; text: "→ " + step.modelData.outcome; size: 12; color: step.modelData.tone === "good" ? Theme.colors.rooms.green : step.modelData.tone === "bad" ? Theme.colors.rooms.peach : Theme.colors.rooms.textFaint }
                Spinner { visible: step.modelData.running && row.fullLog; width: 14; height: 14 }
                ThinkingOrb { objectName: "stepOrb"; visible: step.modelData.running && !row.fullLog; size: 20; orbState: step.modelData.orb || "working"; anchors.verticalCenter: parent.verticalCenter }
            }
            UiText { visible: step.open; text: step.modelData.detail; width: row.width - 60; wrapMode: Text.Wrap; face: Typography.mono; size: 12; color: Theme.colors.rooms.textFaint }
            TapHandler { enabled: step.modelData.detail !== ""; onTapped: step.open = !step.open }
        }
    }
}
