import QtQuick

// /rooms/edit?agentId=
AgentEditor {
    editing: true
}
