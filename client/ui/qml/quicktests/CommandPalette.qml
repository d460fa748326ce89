import QtQuick

// Stands in for the command palette in the tests: a panel that can close itself.
Rectangle {
    property string query
    signal closed()
    implicitHeight: 120
    color: "white"
    objectName: "fakePalette"
}
