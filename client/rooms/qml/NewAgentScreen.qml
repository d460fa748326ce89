import QtQuick

// /rooms/new
AgentEditor {}
